// jexinfo PROJECT.jex --search TEXT [TEXT [TEXT [TEXT]]] [--case] [--export small|big OUT.jex [--force]]
// Runs the search window's "Global" search with up to four texts and prints one line per hit in
// the order the result tree shows them: kind, tab, the item's number in its data file, tab,
// caption. With --export the hits are written as a project, as the export dialog does.
#include "Commands.h"

#include "Container.h"
#include "ContainerSearch.h"
#include "ExportProject.h"
#include "Items.h"
#include "ProjectLock.h"
#include "Rtf.h"
#include "WriteGuard.h"

#include <exception>
#include <ostream>

namespace {

const char* const kUsage =
    "usage: jexinfo PROJECT.jex --search TEXT [TEXT [TEXT [TEXT]]] [--case] [--export small|big OUT.jex [--force]]\n";

// What Parse gathers from the command line. An empty ExportMode means that no export was asked
// for, and ExportMode and ExportFile are filled together.
struct TSearchArgs {
  std::string Project;
  std::vector<std::string> Texts;
  bool Search = false;
  bool CaseSensitive = false;
  bool Force = false;
  std::string ExportMode;
  std::string ExportFile;
};

// Tests for a leading "--". A single dash does not count, so "-x" can be a search text or a
// project name.
bool IsOption(const std::string& a) { return a.rfind("--", 0) == 0; }

// False on any argument that does not fit.
bool Parse(const std::vector<std::string>& args, TSearchArgs& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--search") {
      if (out.Search) return false;
      // Takes every argument up to the next option, so the project has to stand before --search or
      // after another option. In "--search plan.jex" the name becomes a text, and the call fails
      // for want of a project.
      out.Search = true;
      while (i + 1 < args.size() && !IsOption(args[i + 1])) out.Texts.push_back(args[++i]);
      // An empty argument still counts towards the four texts.
      if (out.Texts.empty() || out.Texts.size() > 4) return false;
    } else if (a == "--force") {
      if (out.Force) return false;
      out.Force = true;
    } else if (a == "--case") {
      if (out.CaseSensitive) return false;
      out.CaseSensitive = true;
    } else if (a == "--export") {
      // Both the mode and the file must follow. With five arguments and --export at index 3, i + 2
      // is 5 and the call is refused.
      if (!out.ExportMode.empty() || i + 2 >= args.size()) return false;
      out.ExportMode = args[++i];
      out.ExportFile = args[++i];
      if (out.ExportMode != "small" && out.ExportMode != "big") return false;
    } else if (!IsOption(a) && !a.empty() && out.Project.empty()) {
      out.Project = a;
    } else {
      return false;
    }
  }
  // --force is refused without --export, since it concerns the written file alone.
  if (out.Project.empty() || !out.Search || (out.Force && out.ExportMode.empty())) return false;
  if (!out.ExportMode.empty()) {
    const std::string& f = out.ExportFile;
    const std::size_t slash = f.rfind('/');
    // For "out/plan.jex" the slash is at 3 and the name is "plan.jex". A bare ".jex" has length 4
    // and is refused, so at least one character is left once the ending is cut off.
    const std::string name = f.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".jex") != 0) return false;
  }
  return true;
}

}  // namespace

// Parses the arguments, checks the export target, then loads, searches, prints the hits and
// exports them. The target is checked before loading, so a refused one costs no search and prints
// no hits.
int RunSearchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TSearchArgs a;
  if (!Parse(args, a)) {
    err << kUsage;
    return 2;
  }
  std::string folder, name;
  // Held to the end of the function, so that it covers the export as well.
  std::unique_ptr<TProjectLock> hold;
  if (!a.ExportMode.empty() && !MayWriteProject(a.ExportFile, a.Force, err, hold)) return 1;
  if (!a.ExportMode.empty()) {
    const std::size_t slash = a.ExportFile.rfind('/');
    // "plan.jex" gives ".", "/plan.jex" gives "/" and "out/plan.jex" gives "out".
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : a.ExportFile.substr(0, slash);
    name = a.ExportFile.substr(slash == std::string::npos ? 0 : slash + 1);
    // Cuts off ".jex", which Parse has made sure is there: "plan.jex" becomes "plan".
    name.resize(name.size() - 4);
    const TExportTarget check = CheckExportTarget(folder, name);
    if (check != TExportTarget::Ok) {
      // No question can be asked here: an existing export is never replaced.
      err << "jexinfo: " << ExportTargetMessage(check, folder, name) << '\n';
      return 2;
    }
  }
  try {
    TContainer project;
    project.LoadProject(a.Project);
    // Gives the search a way to turn rich note text into plain UTF-8, so that texts are compared
    // with the words and not with RTF control codes.
    auto texts = std::make_shared<TPlainTextCache>([](const std::string& rich) { return rtf::PlainTextUtf8(rich); });
    TContainerSearch search(&project, texts);
    using S = TSearchField;
    // The same texts and the same case setting go to all six fields.
    for (S f : {S::NoteCaption, S::NoteText, S::PlacementCaption, S::SheetCaption, S::AttachmentCaption,
                S::AttachmentLocation}) {
      // Term slots are numbered from 1 while Texts starts at 0. All four are set: with two texts,
      // slots 1 and 2 hold them, and 3 and 4 get an empty term marked as not present.
      for (int k = 1; k <= 4; ++k) {
        const std::string text =
            k <= static_cast<int>(a.Texts.size()) ? a.Texts[static_cast<std::size_t>(k - 1)] : "";
        search.SetTerm(f, k, text);
        search.SetPresent(f, k, !text.empty());
      }
      search.SetCaseSensitive(f, a.CaseSensitive);
    }
    search.RunSearch("Global");
    // After the search the project's counts and items stand for the hits. The number printed is
    // the item's index in its pool, not its place among the hits.
    for (int i = 0; i < project.SheetCount(); ++i)
      out << "sheet\t" << project.SheetPool().IndexOf(project.Sheet(i)) << '\t' << project.Sheet(i)->Caption()
          << '\n';
    for (int i = 0; i < project.NoteCount(); ++i)
      out << "note\t" << project.NotePool().IndexOf(project.Note(i)) << '\t' << project.Note(i)->Caption()
          << '\n';
    for (int i = 0; i < project.AttachmentCount(); ++i)
      out << "attachment\t" << project.AttachPool().IndexOf(project.Attachment(i)) << '\t'
          << project.Attachment(i)->Caption() << '\n';
    // Has to come after the three loops above, which list the hits through the subset, and before
    // the export, which is given the search itself.
    project.ClearSubsetMode();
    if (!a.ExportMode.empty())
      ExportProject(search, "Global", a.ExportMode == "big" ? TExportMode::Big : TExportMode::Small,
                    ExportBase(folder, name));
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << '\n';
    return 1;
  }
}
