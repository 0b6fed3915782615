#pragma once
// The stored settings of the window's four file dialogs, and the two rules
// that turn them into what a file chooser shows: the filter text and the
// default extension. No Qt: the window's dialog host builds its chooser
// from these.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

enum class DialogKind { kOpen = 0, kSave = 1 };

// One file dialog's settings. Only `file_name` changes while the tool runs:
// before a run it is the name proposed in the chooser, after a confirmed run
// the full path of the chosen file. Texts are UTF-8.
struct CommonDlg {
  DialogKind kind = DialogKind::kOpen;
  std::string title;              // empty: the chooser's own caption
  std::string file_name;          // empty: nothing proposed
  std::string filter;             // "description|pattern|..."; empty: no list
  int filter_index = 0;           // 0-based entry selected first; below 0 counts as 0
  std::string initial_dir;        // empty: the chooser's choice
  std::string default_ext;        // added to a name typed without one; may start with '.'
  bool create_prompt = false;     // a new name is accepted only after a question
  bool file_must_exist = false;   // open dialogs: only existing files
  bool overwrite_prompt = false;  // save dialogs: an existing file only after a question
  bool path_must_exist = false;   // only names in existing folders
  bool no_change_dir = false;     // leave the process's current folder alone
};

// The four dialogs of the window, numbered as their controls: 1 and 4 open
// pictures (the left and the right pane), 2 and 3 save snapshots (the left
// and the right pane). Any other number gives a default open dialog.
CommonDlg StoredDialog(int number);

inline constexpr std::string_view kOpenFilter = "图片文件(*.jpg)|*.jpg|*.gif";
inline constexpr std::string_view kSaveFilter = "图片文件(*.jpg)|*.jpg";
inline constexpr std::string_view kPictureExt = ".jpg";

// One entry of a chooser's list of file types. An empty pattern comes from a
// filter text with a description but no pattern after it.
struct FilterEntry {
  std::string description;
  std::string pattern;
  friend bool operator==(const FilterEntry&, const FilterEntry&) = default;
};

// Filter text to list entries: white space at the end is dropped; a text
// that is not empty and does not end in "||" gets "||" appended; the text is
// cut at every "|" and the pieces are taken in pairs, a description and a
// pattern, until an empty description ends the list.
std::vector<FilterEntry> ParseFilter(std::string_view filter);

// The entry selected first for a filter index: below 0 and past the end
// both select the first. Gives 0 for an empty list.
int FirstFilterEntry(int filter_index, int entry_count);

// The path with the default extension added when its file name has none
// (no '.' in the last component). An empty extension, an empty path or a
// path ending in a folder separator come back unchanged. The extension may
// be given with or without its leading '.'.
std::string WithDefaultExt(std::string_view path, std::string_view default_ext);

// The most characters of `file_name` that a chooser proposes.
inline constexpr std::size_t kProposedNameLength = 259;

// The name a chooser proposes in its name field before it runs: the first
// kProposedNameLength characters of `file_name` (UTF-8), never cut inside
// a character.
std::string ProposedFileName(const CommonDlg& dialog);

// The full path a confirmed dialog hands back for the name the person chose.
// A save dialog adds the default extension to a name without one. An open
// dialog gives an existing file exactly as chosen, extension or not; only a
// name that is not there while the name with the default extension is gets
// the extension.
std::string ConfirmedPath(const CommonDlg& dialog, std::string_view chosen);

}  // namespace tavrin
