#pragma once
// What jexinfo checks before it writes a project: never over one that a running copy of the
// program has open, and never over the data files of another project header in that folder
// ("P.v2.jex" writes the data files of "P.jex"), unless told --force.
#include <iosfwd>
#include <memory>
#include <string>

class TProjectLock;

// True to go on writing `projectFile`; false after saying why on `err` (exit status 1). `hold`
// receives the project's lock, kept while writing, when it could be taken.
bool MayWriteProject(const std::string& projectFile, bool force, std::ostream& err, std::unique_ptr<TProjectLock>& hold);
