// Signatures of update bundles, against vectors made by the minisign tool
// with key pairs the tests make themselves.

#include "launcher/core/update_signature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/launcher/release_fixtures.h"
#include "tests/support/temp_folder.h"

namespace tavrin {

// gtest finds this PrintTo and prints a SignatureError by its name in failure messages instead of
// as a number.
void PrintTo(SignatureError error, std::ostream* out) { *out << SignatureErrorName(error); }

namespace {

using test::MinisignKey;
using test::TempFolder;

// Keys and a signed file, made once for the suite: minisign is slow-ish.
class SignatureTest : public ::testing::Test {
 protected:
  // Three signature files are made over the same bundle: bundle.minisig by the signer with a
  // release comment, bundle.stranger by the second key with the same comment, and bundle.plain by
  // the signer with a comment that is not a release's.
  static void SetUpTestSuite() {
    signer_ = new MinisignKey;
    stranger_ = new MinisignKey;
    folder_ = new TempFolder;
    folder_->Write("bundle", "the bundle's bytes");
    signer_->Sign(*folder_ / "bundle", test::ReleaseComment(3000001, "3.0.0.1"));
    stranger_->Sign(*folder_ / "bundle", test::ReleaseComment(3000001, "3.0.0.1"),
                    *folder_ / "bundle.stranger");
    signer_->Sign(*folder_ / "bundle", "not a release", *folder_ / "bundle.plain");
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete stranger_;
    delete signer_;
  }

  // A parse failure is reported, but the value is still returned, so the test goes on and fails at
  // its own checks.
  static PublicKey Key(const MinisignKey& key) {
    const Parsed<PublicKey> parsed = ParsePublicKey(key.public_key_text());
    EXPECT_TRUE(parsed.ok()) << SignatureErrorName(parsed.error);
    return parsed.value;
  }
  static std::string SignatureText() { return folder_->Read("bundle.minisig"); }

  static inline MinisignKey* signer_ = nullptr;
  static inline MinisignKey* stranger_ = nullptr;
  static inline TempFolder* folder_ = nullptr;
};

// Line `index` (0-based) of `text` replaced by `line`.
std::string WithLine(const std::string& text, std::size_t index, const std::string& line) {
  // Copies `text` piece by piece between '\n's and puts `line` in place of piece `index`. For
  // example, WithLine("a\nb\n", 1, "x") gives "a\nx\n": the empty piece after the final '\n' is
  // copied as empty. An index past the last line leaves the text unchanged.
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; start <= text.size(); ++i) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += i == index ? line : text.substr(start, end - start);
    // Stopping here without adding '\n' keeps a text that had no final line end without one.
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// Skips `index` line ends, then takes everything up to the next '\n' or the end, without the '\n'.
// For example, Line("a\nb\nc", 1) is "b".
std::string Line(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// minisign's public key file has two lines: an untrusted comment and the base64 key. Each row
// changes one thing in it.
TEST_F(SignatureTest, PublicKeyFiles) {
  const std::string good = signer_->public_key_text();
  const std::string key_line = Line(good, 1);
  // The key line with its algorithm tag "Ed" made "ED" (first base64 group
  // "RWQ" / "RUQ" spells the two tag bytes and the key id's first byte).
  std::string other_algorithm = key_line;
  other_algorithm[1] = 'U';
  struct Row {
    const char* name;
    std::string text;
    SignatureError error;
  };
  // Cutting four characters leaves whole base64 groups that decode to the wrong length, while
  // cutting one leaves a length that is not a multiple of four, which does not decode. The
  // oversize text is one byte over kMaxSignatureFileBytes.
  const Row rows[] = {
      {"as_written_by_minisign", good, SignatureError::kNone},
      {"crlf_line_ends", WithLine(good, 0, Line(good, 0) + "\r"), SignatureError::kNone},
      {"no_final_line_end", good.substr(0, good.size() - 1), SignatureError::kNone},
      {"key_line_only", key_line + "\n", SignatureError::kMalformed},
      {"extra_line", good + "more\n", SignatureError::kMalformed},
      {"comment_prefix_wrong", WithLine(good, 0, "trusted comment: x"), SignatureError::kMalformed},
      {"empty", "", SignatureError::kMalformed},
      {"truncated_base64", WithLine(good, 1, key_line.substr(0, key_line.size() - 4)),
       SignatureError::kWrongLength},
      {"unpadded_base64", WithLine(good, 1, key_line.substr(0, key_line.size() - 1)),
       SignatureError::kBadBase64},
      {"foreign_character", WithLine(good, 1, "*" + key_line.substr(1)),
       SignatureError::kBadBase64},
      {"blank_in_base64", WithLine(good, 1, key_line + " "), SignatureError::kBadBase64},
      {"longer_key", WithLine(good, 1, key_line.substr(0, key_line.size() - 1) + "AAAA"),
       SignatureError::kBadBase64},
      {"other_algorithm", WithLine(good, 1, other_algorithm), SignatureError::kWrongAlgorithm},
      {"oversize", std::string(kMaxSignatureFileBytes + 1, 'a'), SignatureError::kMalformed},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParsePublicKey(row.text).error, row.error) << row.name;
  }
}

// A minisign signature file has four lines: the untrusted comment, the signature, the trusted
// comment and the signature over that comment. Each row breaks one of them.
TEST_F(SignatureTest, SignatureFiles) {
  const std::string good = SignatureText();
  const std::string sig_line = Line(good, 1);
  std::string legacy = sig_line;  // "RUQ..." ("ED") made "RWQ..." ("Ed"), the unhashed kind
  legacy[1] = 'W';
  struct Row {
    const char* name;
    std::string text;
    SignatureError error;
  };
  // For "three_lines", rfind starts before the final '\n', so it finds the line end of the third
  // line and cuts the fourth line off. "comment_signature_short" drops four base64 characters from
  // the comment's signature.
  const Row rows[] = {
      {"as_written_by_minisign", good, SignatureError::kNone},
      {"three_lines", good.substr(0, good.rfind('\n', good.size() - 2) + 1),
       SignatureError::kMalformed},
      {"five_lines", good + "extra\n", SignatureError::kMalformed},
      {"trusted_prefix_missing", WithLine(good, 2, "tavrin-release serial=1 version=1"),
       SignatureError::kMalformed},
      {"untrusted_prefix_missing", WithLine(good, 0, "comment"), SignatureError::kMalformed},
      {"signature_unpadded", WithLine(good, 1, sig_line.substr(0, sig_line.size() - 1)),
       SignatureError::kBadBase64},
      {"signature_short", WithLine(good, 1, sig_line.substr(0, sig_line.size() - 4)),
       SignatureError::kWrongLength},
      {"comment_signature_short", WithLine(good, 3, Line(good, 3).substr(4)),
       SignatureError::kWrongLength},
      {"legacy_unhashed", WithLine(good, 1, legacy), SignatureError::kWrongAlgorithm},
      {"comment_too_long",
       WithLine(good, 2, "trusted comment: " + std::string(kMaxTrustedCommentBytes + 1, 'c')),
       SignatureError::kMalformed},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseSignature(row.text).error, row.error) << row.name;
  }
  // The parsed trusted comment comes without its "trusted comment: " prefix.
  EXPECT_EQ(ParseSignature(good).value.trusted_comment,
            "tavrin-release serial=3000001 version=3.0.0.1");
}

TEST_F(SignatureTest, VerifiesOnlyTheSignedFileUnderTheTrustedKey) {
  const PublicKey key = Key(*signer_);
  const std::string good = SignatureText();
  const std::string bytes = folder_->Read("bundle");
  std::string flipped = bytes;
  // Flipping the lowest bit of one byte is the smallest change the signature must catch.
  flipped[3] = static_cast<char>(flipped[3] ^ 0x01);
  // The trusted comment changed after signing: the file's signature still
  // holds, the comment's does not.
  const std::string moved_comment =
      WithLine(good, 2, "trusted comment: " + test::ReleaseComment(9000000, "9.0.0.0"));
  struct Row {
    const char* name;
    std::string signature;
    std::string file;
    PublicKey key;
    SignatureError error;
  };
  // Every row's signature text parses, so each error here comes from verification alone. A
  // signature by another key gives kWrongKey, not kBadSignature.
  const Row rows[] = {
      {"signed_file", good, bytes, key, SignatureError::kNone},
      {"one_byte_flipped", good, flipped, key, SignatureError::kBadSignature},
      {"truncated_file", good, bytes.substr(0, bytes.size() - 1), key,
       SignatureError::kBadSignature},
      {"empty_file", good, "", key, SignatureError::kBadSignature},
      {"signed_by_another_key", folder_->Read("bundle.stranger"), bytes, key,
       SignatureError::kWrongKey},
      {"another_key_trusted", good, bytes, Key(*stranger_), SignatureError::kWrongKey},
      {"trusted_comment_changed", moved_comment, bytes, key, SignatureError::kBadTrustedComment},
  };
  for (const Row& row : rows) {
    const Parsed<Signature> signature = ParseSignature(row.signature);
    ASSERT_TRUE(signature.ok()) << row.name;
    // VerifySignature receives a hash of the file's bytes, not the bytes themselves.
    EXPECT_EQ(VerifySignature(row.key, signature.value, HashBytes(row.file)), row.error)
        << row.name;
  }

  // A key whose id matches but whose key bytes are another's.
  PublicKey impostor = Key(*stranger_);
  // The copied key id gets past the key-id check, so the mismatch shows up only as kBadSignature
  // when the signature is checked.
  impostor.key_id = key.key_id;
  EXPECT_EQ(VerifySignature(impostor, ParseSignature(good).value, HashBytes(bytes)),
            SignatureError::kBadSignature);
}

// VerifyReleaseFile reads the bundle and its signature from disk. On success it also returns the
// serial and version parsed from the trusted comment.
TEST_F(SignatureTest, VerifyReleaseFileReadsBothFiles) {
  const PublicKey key = Key(*signer_);
  const VerifiedRelease verified =
      VerifyReleaseFile(key, *folder_ / "bundle", *folder_ / "bundle.minisig");
  ASSERT_TRUE(verified.ok()) << SignatureErrorName(verified.error);
  EXPECT_EQ(verified.release.serial, 3000001u);
  EXPECT_EQ(verified.release.version, "3.0.0.1");

  EXPECT_EQ(VerifyReleaseFile(key, *folder_ / "bundle", *folder_ / "missing.minisig").error,
            SignatureError::kUnreadable);
  EXPECT_EQ(VerifyReleaseFile(key, *folder_ / "missing", *folder_ / "bundle.minisig").error,
            SignatureError::kUnreadable);
  // A directory where the signature file should be counts as unreadable, not as a malformed
  // signature.
  EXPECT_EQ(VerifyReleaseFile(key, *folder_ / "bundle", folder_->path()).error,
            SignatureError::kUnreadable)
      << "a folder as the signature";
  // Signed and valid, but not a release's comment.
  EXPECT_EQ(VerifyReleaseFile(key, *folder_ / "bundle", *folder_ / "bundle.plain").error,
            SignatureError::kBadTrustedComment);
}

// The form is fixed: "tavrin-release serial=N version=V", with single spaces and serial first. A
// serial of 18 digits is accepted and one of 19 is refused, even though that value still fits in a
// uint64. Leading zeros, signs, an empty serial, an empty version and a version with a blank are
// all refused.
TEST(ReleaseComment, Parsing) {
  struct Row {
    const char* comment;
    bool ok;
    std::uint64_t serial;
    const char* version;
  };
  const Row rows[] = {
      {"tavrin-release serial=3000001 version=3.0.0.1", true, 3000001, "3.0.0.1"},
      {"tavrin-release serial=1 version=x", true, 1, "x"},
      {"tavrin-release serial=999999999999999999 version=v", true, 999999999999999999u, "v"},
      {"tavrin-release serial=9999999999999999999 version=v", false, 0, ""},  // 19 digits
      {"tavrin-release serial=0123 version=v", false, 0, ""},
      {"tavrin-release serial= version=v", false, 0, ""},
      {"tavrin-release serial=-1 version=v", false, 0, ""},
      {"tavrin-release serial=12 version=", false, 0, ""},
      {"tavrin-release serial=12 version=a b", false, 0, ""},
      {"tavrin-release serial=12  version=a", false, 0, ""},
      {"tavrin-release version=1 serial=12", false, 0, ""},
      {"timestamp:1700000000\tfile:morsk.exe", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Row& row : rows) {
    const std::optional<tavrin::ReleaseComment> parsed = ParseReleaseComment(row.comment);
    // ASSERT ends the test at the first row whose acceptance is wrong, before the fields of a
    // missing value are read.
    ASSERT_EQ(parsed.has_value(), row.ok) << row.comment;
    if (parsed) {
      EXPECT_EQ(parsed->serial, row.serial) << row.comment;
      EXPECT_EQ(parsed->version, row.version) << row.comment;
    }
  }
}

}  // namespace
}  // namespace tavrin
