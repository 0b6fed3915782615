// The update signature's parsers: public-key files, signature files and the
// release's trusted comment, on any bytes. A parsed signature is also
// verified against a parsed key, so the verification's inputs are exercised
// whatever their content.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher/core/update_signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tavrin::Parsed<tavrin::PublicKey> key = tavrin::ParsePublicKey(text);
  const tavrin::Parsed<tavrin::Signature> signature = tavrin::ParseSignature(text);
  (void)tavrin::ParseReleaseComment(text);
  if (signature.ok()) {
    (void)tavrin::ParseReleaseComment(signature.value.trusted_comment);
    const tavrin::PublicKey some_key =
        key.ok() ? key.value : tavrin::PublicKey{signature.value.key_id, {}};
    (void)tavrin::VerifySignature(some_key, signature.value, tavrin::HashBytes(text));
  }
  return 0;
}
