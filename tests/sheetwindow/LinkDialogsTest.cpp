#include "LinkForms.h"
#include "RelationForm.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>
