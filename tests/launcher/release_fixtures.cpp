/*
 * Test fixtures built on the minisign command-line tool and libarchive. MinisignKey makes a key
 * pair in its own folder when constructed and signs files with it. ReleaseComment formats the
 * trusted comment a release signature carries. CompleteBundle and MakeTarXz build a bundle's
 * entries and pack them into an in-memory tar.xz, and FolderSnapshot turns a folder tree into text
 * so that two states can be compared. Every outside command goes through Run, so a failing step
 * throws instead of leaving half-made files.
 */
#include "tests/launcher/release_fixtures.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "launcher/core/update_bundle.h"

namespace tavrin::test {
namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

void Run(const std::string& command) {
  // The tool's output is discarded, and any nonzero status from std::system throws with the
  // command text, so the message names the step that failed.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

}  // namespace

// The paths are built from folder_, which is declared first and so already exists here. -G makes
// the pair, and -W leaves the secret key without a password, so later signing needs no input.
MinisignKey::MinisignKey() : public_key_(folder_ / "key.pub"), secret_key_(folder_ / "key.sec") {
  Run(std::string(TAVRIN_MINISIGN) + " -G -W -p " + Quoted(public_key_) + " -s " +
      Quoted(secret_key_));
}

std::string MinisignKey::public_key_text() const { return folder_.Read("key.pub"); }

void MinisignKey::Sign(const std::filesystem::path& file, std::string_view trusted_comment,
                       const std::filesystem::path& signature) const {
  std::string command = std::string(TAVRIN_MINISIGN) + " -S -s " + Quoted(secret_key_) + " -m " +
                        Quoted(file) + " -t '" + std::string(trusted_comment) + "'";
  if (!signature.empty()) command += " -x " + Quoted(signature);
  Run(command);
}

std::string ReleaseComment(std::uint64_t serial, std::string_view version) {
  return "tavrin-release serial=" + std::to_string(serial) + " version=" + std::string(version);
}

std::vector<BundleEntry> CompleteBundle(std::string_view version) {
  std::vector<BundleEntry> entries;
  for (const std::string& name : BundleFileNames()) {
    // Each file holds its name and the version, so with version "2.0" a file named "x" holds "x
    // 2.0"; config.ini instead holds the version as the new key of an [update] section.
    std::string content = name + " " + std::string(version);
    if (name == "config.ini") {
      content = "[update]\nnew=" + std::string(version) + "\n[server]\nsite=release.example\n";
    }
    entries.push_back({name, content});
  }
  return entries;
}

std::string MakeTarXz(const std::vector<BundleEntry>& entries) {
  archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  archive_write_add_filter_xz(writer);
  // The smallest dictionary: the kill loop unpacks the bundle hundreds of times.
  archive_write_set_filter_option(writer, "xz", "compression-level", "0");
  // libarchive writes into this fixed 8 MiB buffer and records in used how many bytes it has
  // produced.
  std::vector<char> buffer(std::size_t{8} << 20);
  std::size_t used = 0;
  if (archive_write_open_memory(writer, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
    throw std::runtime_error("archive_write_open_memory");
  }
  for (const BundleEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    switch (e.kind) {
      case BundleEntry::Kind::kFile:
        archive_entry_set_filetype(entry, AE_IFREG);
        // A claimed_size of 0 or more goes into the header unchanged, so the header can disagree
        // with the bytes written after it.
        archive_entry_set_size(entry, e.claimed_size >= 0
                                          ? e.claimed_size
                                          : static_cast<la_int64_t>(e.content.size()));
        break;
      case BundleEntry::Kind::kFolder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case BundleEntry::Kind::kSymlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case BundleEntry::Kind::kHardlink:
        // A hard link is typed as a regular file with a link target, and it gets no data, since
        // only kFile entries write any.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case BundleEntry::Kind::kFifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(writer, entry);
    if (e.kind == BundleEntry::Kind::kFile && !e.content.empty()) {
      archive_write_data(writer, e.content.data(), e.content.size());
    }
    archive_entry_free(entry);
  }
  // Closing writes out the remaining compressed data, so used is final only after this call.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

std::string FolderSnapshot(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::ostringstream out;
  for (const std::filesystem::path& path : paths) {
    const std::string name = std::filesystem::relative(path, folder).string();
    // symlink_status reads the link itself rather than its target, so a link to a folder is listed
    // as a link.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path);
    if (std::filesystem::is_symlink(status)) {
      out << name << " -> " << std::filesystem::read_symlink(path).string() << "\n";
    } else if (std::filesystem::is_directory(status)) {
      out << name << "/\n";
    } else {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      // The mode is printed in octal, so a file with permissions 0644 appears as "name 644
      // [bytes]".
      out << name << " " << std::oct << static_cast<unsigned>(status.permissions()) << std::dec
          << " [" << content.str() << "]\n";
    }
  }
  return out.str();
}

}  // namespace tavrin::test
