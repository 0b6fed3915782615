/*
 * Builds each window dialog's stored settings and the rules a chooser follows with them: filter
 * text becomes type entries, the proposed name is capped, and a confirmed name becomes a path with
 * the default extension. The functions share no state; ConfirmedPath builds on WithDefaultExt.
 */
#include "tool/files/common_dlg.h"

#include <filesystem>
#include <system_error>

namespace tavrin {

CommonDlg StoredDialog(int number) {
  CommonDlg dialog;
  dialog.default_ext = std::string(kPictureExt);
  dialog.file_must_exist = true;
  dialog.overwrite_prompt = true;
  dialog.path_must_exist = true;
  // Numbers 1 and 4 open pictures, 2 and 3 save snapshots; only the open ones also ask before
  // accepting a new name.
  switch (number) {
    case 1:
    case 4:
      dialog.kind = DialogKind::kOpen;
      dialog.filter = std::string(kOpenFilter);
      dialog.create_prompt = true;
      break;
    case 2:
    case 3:
      dialog.kind = DialogKind::kSave;
      dialog.filter = std::string(kSaveFilter);
      break;
    default:
      // An unknown number gets a default-constructed dialog, so none of the values set above
      // survive.
      return CommonDlg{};
  }
  return dialog;
}

std::vector<FilterEntry> ParseFilter(std::string_view filter) {
  std::string text(filter);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n' || text.back() == '\v' || text.back() == '\f')) {
    text.pop_back();
  }
  // The forced "||" end closes the last pair: the save filter "desc|*.jpg" becomes "desc|*.jpg||",
  // cut into desc, *.jpg and two empty pieces, which gives one entry.
  if (!text.empty() && !text.ends_with("||")) text += "||";

  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  pieces.push_back(text.substr(start));

  std::vector<FilterEntry> entries;
  // Pairs start at even pieces, and the first empty description stops the list, so any pieces
  // after it are ignored.
  for (std::size_t i = 0; i < pieces.size() && !pieces[i].empty(); i += 2) {
    entries.push_back({pieces[i], i + 1 < pieces.size() ? pieces[i + 1] : std::string()});
  }
  return entries;
}

int FirstFilterEntry(int filter_index, int entry_count) {
  if (filter_index < 0 || filter_index >= entry_count) return 0;
  return filter_index;
}

std::string WithDefaultExt(std::string_view path, std::string_view default_ext) {
  if (default_ext.starts_with('.')) default_ext.remove_prefix(1);
  std::string result(path);
  if (default_ext.empty() || path.empty()) return result;
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.find_last_of('/');
#endif
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A '.' anywhere in the last component counts as an extension: "pics/cat" becomes
  // "pics/cat.jpg", while "pics/" and "a/cat.old" stay as they are.
  if (name.empty() || name.find('.') != std::string_view::npos) return result;
  result += '.';
  result += default_ext;
  return result;
}

std::string ProposedFileName(const CommonDlg& dialog) {
  const std::string& name = dialog.file_name;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A character starts at every byte that does not continue one.
    const bool continues = (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80 && i > 0;
    if (continues) continue;
    // Reached at the first byte of the 260th character, so the cut always falls on a character
    // boundary.
    if (characters == kProposedNameLength) return name.substr(0, i);
    ++characters;
  }
  return name;
}

std::string ConfirmedPath(const CommonDlg& dialog, std::string_view chosen) {
  std::string with_ext = WithDefaultExt(chosen, dialog.default_ext);
  if (dialog.kind == DialogKind::kSave) return with_ext;
  const auto exists = [](std::string_view utf8) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(std::u8string(utf8.begin(), utf8.end())),
                                   ec);
  };
  // An open dialog keeps the chosen name when it already has the extension, when it exists as
  // typed, or when the extended name does not exist either.
  if (with_ext == chosen || exists(chosen) || !exists(with_ext)) return std::string(chosen);
  return with_ext;
}

}  // namespace tavrin
