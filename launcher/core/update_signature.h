#pragma once
// Signatures of update bundles: minisign's format, Ed25519 over the
// BLAKE2b-512 hash of the file, with a trusted comment that the signer
// signs as well. We only verify; releases are signed with the minisign tool.
//
// Public key file (two lines):
//   untrusted comment: <anything>
//   base64( "Ed" | key id (8 bytes) | Ed25519 public key (32 bytes) )
// Signature file (four lines):
//   untrusted comment: <anything>
//   base64( "ED" | key id (8 bytes) | signature of the file's hash (64 bytes) )
//   trusted comment: <text>
//   base64( signature of (the 64 signature bytes | <text>) (64 bytes) )
//
// Parsing is strict: wrong line prefixes, bad or unpadded base64, wrong
// lengths, another algorithm or extra lines are refused. A line may end in
// LF or CR LF; the last line's end may be missing.
//
// The trusted comment of a release names its serial and version:
//   tavrin-release serial=3000001 version=3.0.0.1

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrin {

inline constexpr std::size_t kSignatureKeyIdBytes = 8;
inline constexpr std::size_t kSignaturePublicKeyBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kSignatureHashBytes = 64;
// Largest signature or key file read; real ones are a few hundred bytes.
inline constexpr std::size_t kMaxSignatureFileBytes = 4096;
inline constexpr std::size_t kMaxTrustedCommentBytes = 1024;

enum class SignatureError {
  kNone,
  kUnreadable,         // the file is missing, not a regular file or too large
  kMalformed,          // lines or their prefixes are not as the format has them
  kBadBase64,          // a key or signature line is not strict, padded base64
  kWrongLength,        // the decoded line has the wrong number of bytes
  kWrongAlgorithm,     // not Ed25519 (keys) or not Ed25519 over the hash (signatures)
  kWrongKey,           // the signature names another key id
  kBadSignature,       // the file's hash does not verify
  kBadTrustedComment,  // the trusted comment does not verify, or is not a release's
};

// A short English name, for logs and test output.
std::string_view SignatureErrorName(SignatureError error);

using SignatureKeyId = std::array<std::uint8_t, kSignatureKeyIdBytes>;
using SignatureHash = std::array<std::uint8_t, kSignatureHashBytes>;

struct PublicKey {
  SignatureKeyId key_id{};
  std::array<std::uint8_t, kSignaturePublicKeyBytes> key{};
};

struct Signature {
  SignatureKeyId key_id{};
  std::array<std::uint8_t, kSignatureBytes> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, kSignatureBytes> comment_signature{};
};

template <typename T>
struct [[nodiscard]] Parsed {
  SignatureError error = SignatureError::kMalformed;
  T value{};
  bool ok() const { return error == SignatureError::kNone; }
};

Parsed<PublicKey> ParsePublicKey(std::string_view text);
Parsed<Signature> ParseSignature(std::string_view text);

// The serial and version that a release's trusted comment names.
struct ReleaseComment {
  std::uint64_t serial = 0;
  std::string version;
};
// "tavrin-release serial=<digits> version=<mark>", single blanks between;
// the serial is 1 to 18 digits without a leading zero, the version 1 to 64
// printable ASCII characters without blanks.
std::optional<ReleaseComment> ParseReleaseComment(std::string_view comment);

// BLAKE2b-512 of the whole file, read in pieces; nullopt when it cannot be read.
std::optional<SignatureHash> HashFile(const std::filesystem::path& file);
// Receives each piece that HashDescriptor has hashed; false stops the hash.
using HashedBytesSink = std::function<bool(std::span<const std::uint8_t>)>;
// BLAKE2b-512 of everything read from the open file `fd`, from where it
// stands to its end. Each piece goes to `sink` right after it is hashed, so
// a copy made there holds exactly the bytes hashed. nullopt when a read
// fails or the sink refuses.
std::optional<SignatureHash> HashDescriptor(int fd, const HashedBytesSink& sink = {});
SignatureHash HashBytes(std::string_view bytes);

// Checks both signatures of `signature` against `key`: the key id, the
// file's hash, then the trusted comment.
SignatureError VerifySignature(const PublicKey& key, const Signature& signature,
                               const SignatureHash& file_hash);

struct VerifiedRelease {
  SignatureError error = SignatureError::kUnreadable;
  ReleaseComment release;
  bool ok() const { return error == SignatureError::kNone; }
};

// The text of a signature file: a regular file of at most
// kMaxSignatureFileBytes. nullopt when it is missing or not so.
std::optional<std::string> ReadSignatureFile(const std::filesystem::path& file);

// Verifies the signature file's text against `key` and a hash the caller
// has made; on success the trusted comment must name a release.
VerifiedRelease VerifyRelease(const PublicKey& key, std::string_view signature_text,
                              const SignatureHash& file_hash);

// Reads the signature file, hashes `file` and verifies both against `key`;
// on success the trusted comment must name a release. Brannet does not use
// it: it hashes the one copy it goes on to unpack (HashDescriptor).
VerifiedRelease VerifyReleaseFile(const PublicKey& key, const std::filesystem::path& file,
                                  const std::filesystem::path& signature_file);

}  // namespace tavrin
