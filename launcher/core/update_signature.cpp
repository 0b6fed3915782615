/*
 * Parses minisign public key and signature files, hashes update bundles with BLAKE2b-512, checks
 * both Ed25519 signatures, and reads a release's serial and version from the trusted comment. Text
 * goes through SplitLines, then prefix checks, then DecodeBase64 into fixed-size arrays. A hash
 * comes from a path, an open descriptor or bytes in memory. VerifyRelease combines a parsed
 * signature, the caller's hash and ParseReleaseComment, and VerifyReleaseFile adds the reading and
 * hashing from disk.
 */
#include "launcher/core/update_signature.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/small_file.h"

namespace tavrin {
namespace {

// Only the prefix of the untrusted comment line is checked; its text is never read.
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Algorithm tags: keys are plain Ed25519 keys; signatures must be the
// hashed ("ED") kind, never the legacy one ("Ed") that signs the raw file.
constexpr std::string_view kKeyAlgorithm = "Ed";
constexpr std::string_view kHashedAlgorithm = "ED";

bool SodiumReady() {
  // sodium_init returns 0 on a first success and 1 when the library is already set up, so >= 0
  // accepts both. The function-local static runs it once, and a failure is remembered for every
  // later call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Splits `text` into lines at LF, dropping one CR before each LF. A final
// line end is optional; an empty last piece after it is not a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // For "a\r\nb\n" this yields "a" and "b". For "a\n\n" it yields "a" and an empty line, so a
  // trailing blank line is one line too many for the exact line counts below.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Strict base64 (standard alphabet, '=' padding required, nothing else
// allowed) into exactly `out.size()` bytes.
SignatureError DecodeBase64(std::string_view line, std::uint8_t* out, std::size_t out_size) {
  // A key line is 56 characters with no padding, so bytes holds 56 / 4 * 3 = 42 bytes and decodes
  // to 2 + 8 + 32 = 42. A signature line is 100 characters, which gives 75 bytes of room, and its
  // one '=' leaves 74.
  if (line.empty() || line.size() % 4 != 0) return SignatureError::kBadBase64;
  std::vector<unsigned char> bytes(line.size() / 4 * 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // With no ignore set, no character is skipped. sodium_base642bin stops at the first character it
  // cannot take and sets `end` there, so demanding `end` at the line's end refuses stray or
  // trailing characters.
  if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != line.data() + line.size()) {
    return SignatureError::kBadBase64;
  }
  // A line that decodes cleanly but to another size is kWrongLength, not kBadBase64.
  if (length != out_size) return SignatureError::kWrongLength;
  std::memcpy(out, bytes.data(), length);
  return SignatureError::kNone;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view SignatureErrorName(SignatureError error) {
  switch (error) {
    case SignatureError::kNone:
      return "ok";
    case SignatureError::kUnreadable:
      return "unreadable";
    case SignatureError::kMalformed:
      return "malformed";
    case SignatureError::kBadBase64:
      return "bad base64";
    case SignatureError::kWrongLength:
      return "wrong length";
    case SignatureError::kWrongAlgorithm:
      return "wrong algorithm";
    case SignatureError::kWrongKey:
      return "wrong key";
    case SignatureError::kBadSignature:
      return "bad signature";
    case SignatureError::kBadTrustedComment:
      return "bad trusted comment";
  }
  return "malformed";
}

Parsed<PublicKey> ParsePublicKey(std::string_view text) {
  Parsed<PublicKey> parsed;
  // Parsed starts as kMalformed, so each bare return here and below reports a malformed file. An
  // oversized text is refused before it is split.
  if (!SodiumReady() || text.size() > kMaxSignatureFileBytes) return parsed;
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return parsed;

  // algorithm (2) | key id (8) | key (32)
  std::array<std::uint8_t, 2 + kSignatureKeyIdBytes + kSignaturePublicKeyBytes> raw{};
  parsed.error = DecodeBase64(lines[1], raw.data(), raw.size());
  if (!parsed.ok()) return parsed;
  if (std::memcmp(raw.data(), kKeyAlgorithm.data(), 2) != 0) {
    parsed.error = SignatureError::kWrongAlgorithm;
    return parsed;
  }
  std::copy_n(raw.begin() + 2, kSignatureKeyIdBytes, parsed.value.key_id.begin());
  std::copy_n(raw.begin() + 2 + kSignatureKeyIdBytes, kSignaturePublicKeyBytes,
              parsed.value.key.begin());
  return parsed;
}

Parsed<Signature> ParseSignature(std::string_view text) {
  Parsed<Signature> parsed;
  if (!SodiumReady() || text.size() > kMaxSignatureFileBytes) return parsed;
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return parsed;
  }
  const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
  // A comment that is too long or holds a NUL byte leaves the result kMalformed.
  if (comment.size() > kMaxTrustedCommentBytes || comment.find('\0') != std::string_view::npos) {
    return parsed;
  }

  // algorithm (2) | key id (8) | signature (64)
  std::array<std::uint8_t, 2 + kSignatureKeyIdBytes + kSignatureBytes> raw{};
  // Both base64 lines are decoded before the tag is compared, so bad base64 on either line is
  // reported ahead of kWrongAlgorithm.
  parsed.error = DecodeBase64(lines[1], raw.data(), raw.size());
  if (!parsed.ok()) return parsed;
  parsed.error = DecodeBase64(lines[3], parsed.value.comment_signature.data(), kSignatureBytes);
  if (!parsed.ok()) return parsed;
  if (std::memcmp(raw.data(), kHashedAlgorithm.data(), 2) != 0) {
    parsed.error = SignatureError::kWrongAlgorithm;
    return parsed;
  }
  std::copy_n(raw.begin() + 2, kSignatureKeyIdBytes, parsed.value.key_id.begin());
  std::copy_n(raw.begin() + 2 + kSignatureKeyIdBytes, kSignatureBytes,
              parsed.value.signature.begin());
  parsed.value.trusted_comment = std::string(comment);
  return parsed;
}

std::optional<ReleaseComment> ParseReleaseComment(std::string_view comment) {
  constexpr std::string_view kHead = "tavrin-release serial=";
  constexpr std::string_view kVersion = " version=";
  if (!comment.starts_with(kHead)) return std::nullopt;
  comment.remove_prefix(kHead.size());
  const std::size_t digits = static_cast<std::size_t>(
      std::find_if_not(comment.begin(), comment.end(), IsDigit) - comment.begin());
  // At most 18 digits keep the serial below 10^18, well inside uint64_t, so the loop below cannot
  // overflow. "0" alone passes, but "07" is refused.
  if (digits == 0 || digits > 18 || (digits > 1 && comment.front() == '0')) return std::nullopt;
  ReleaseComment release;
  for (std::size_t i = 0; i < digits; ++i) {
    release.serial = release.serial * 10 + static_cast<std::uint64_t>(comment[i] - '0');
  }
  comment.remove_prefix(digits);
  if (!comment.starts_with(kVersion)) return std::nullopt;
  comment.remove_prefix(kVersion.size());
  // The version runs to the comment's end, so anything after it, a blank included, fails the
  // character check.
  if (comment.empty() || comment.size() > 64) return std::nullopt;
  if (!std::all_of(comment.begin(), comment.end(), [](char c) { return c > ' ' && c < 0x7f; })) {
    return std::nullopt;
  }
  release.version = std::string(comment);
  return release;
}

SignatureHash HashBytes(std::string_view bytes) {
  SignatureHash hash{};
  SodiumReady();
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  return hash;
}

std::optional<SignatureHash> HashFile(const std::filesystem::path& file) {
  if (!SodiumReady()) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  crypto_generichash_state state;
  // An output length of 64 bytes with no key makes this BLAKE2b-512, the same hash that HashBytes
  // and HashDescriptor produce.
  crypto_generichash_init(&state, nullptr, 0, kSignatureHashBytes);
  std::vector<char> buffer(std::size_t{1} << 16);
  // A short final read sets failbit and ends the loop, but gcount still counts its bytes, so the
  // last partial piece is hashed. Only bad(), a real read error, gives nullopt.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()), got);
  }
  if (in.bad()) return std::nullopt;
  SignatureHash hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

std::optional<SignatureHash> HashDescriptor(int fd, const HashedBytesSink& sink) {
  if (!SodiumReady() || fd < 0) return std::nullopt;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kSignatureHashBytes);
  std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read that a signal interrupts is retried. Zero bytes read means the end of the file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    const std::span<const std::uint8_t> piece(buffer.data(), static_cast<std::size_t>(got));
    crypto_generichash_update(&state, piece.data(), piece.size());
    if (sink && !sink(piece)) return std::nullopt;
  }
  SignatureHash hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

SignatureError VerifySignature(const PublicKey& key, const Signature& signature,
                               const SignatureHash& file_hash) {
  if (!SodiumReady()) return SignatureError::kBadSignature;
  // The key id is compared first, so a signature from another key is kWrongKey without any
  // signature check.
  if (signature.key_id != key.key_id) return SignatureError::kWrongKey;
  // The signature is checked over the 64-byte hash, not over the file's bytes.
  if (crypto_sign_verify_detached(signature.signature.data(), file_hash.data(), file_hash.size(),
                                  key.key.data()) != 0) {
    return SignatureError::kBadSignature;
  }
  // The trusted comment is signed together with the file's signature, so it
  // cannot be moved onto another file's signature.
  std::vector<unsigned char> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(),
                        signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.comment_signature.data(), signed_comment.data(),
                                  signed_comment.size(), key.key.data()) != 0) {
    return SignatureError::kBadTrustedComment;
  }
  return SignatureError::kNone;
}

VerifiedRelease VerifyReleaseFile(const PublicKey& key, const std::filesystem::path& file,
                                  const std::filesystem::path& signature_file) {
  VerifiedRelease verified;
  // A signature file that cannot be read, or below a file that cannot be hashed, leaves the
  // default kUnreadable.
  const std::optional<std::string> text =
      ReadSmallFile(signature_file, {.max_bytes = kMaxSignatureFileBytes});
  if (!text) return verified;
  // Parsing before hashing reports a malformed signature file without reading the bundle.
  // VerifyRelease parses the same text again.
  const Parsed<Signature> signature = ParseSignature(*text);
  if (!signature.ok()) {
    verified.error = signature.error;
    return verified;
  }
  const std::optional<SignatureHash> hash = HashFile(file);
  if (!hash) return verified;
  return VerifyRelease(key, *text, *hash);
}

std::optional<std::string> ReadSignatureFile(const std::filesystem::path& file) {
  return ReadSmallFile(file);
}

VerifiedRelease VerifyRelease(const PublicKey& key, std::string_view signature_text,
                              const SignatureHash& file_hash) {
  VerifiedRelease verified;
  const Parsed<Signature> signature = ParseSignature(signature_text);
  if (!signature.ok()) {
    verified.error = signature.error;
    return verified;
  }
  // A failed check returns before the trusted comment is parsed.
  verified.error = VerifySignature(key, signature.value, file_hash);
  if (!verified.ok()) return verified;
  const std::optional<ReleaseComment> release =
      ParseReleaseComment(signature.value.trusted_comment);
  if (!release) {
    verified.error = SignatureError::kBadTrustedComment;
    return verified;
  }
  verified.release = *release;
  return verified;
}

}  // namespace tavrin
