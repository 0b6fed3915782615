/*
 * Applies the acceptance rules shared by every system after the system-specific open.
 */
#include "tool/files/input_file.h"

#include "tool/picture/limits.h"

namespace tavrin::files_internal {

void InputFile::Classify(bool regular, std::uint64_t size) {
  using Kind = ReadFailure::Kind;
  if (!regular) {
    failure_ = {Kind::kNotRegular, 0};
  } else if (size == 0) {
    failure_ = {Kind::kEmpty, 0};
  } else if (size > limits::kMaxInputBytes) {
    failure_ = {Kind::kTooLarge, 0};
  } else {
    size_ = static_cast<std::size_t>(size);
    return;
  }
  // Any refusal closes the file and leaves size_ at 0.
  Close();
}

}  // namespace tavrin::files_internal
