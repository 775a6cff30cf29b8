#pragma once
// The maker's logo, painted in code so that it scales to any size.
#include <QPixmap>
#include <QSize>

QPixmap DorvaneLogo(const QSize& size, qreal dpr = 1.0);
