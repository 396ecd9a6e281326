/*
 * Turns the credentials and names that clients send into the forms the store compares.
 * PlayerKeyHash checks the header, decodes its digits with HexValue and hands the raw bytes to
 * Sha256Hex; names are checked by NameProblem and folded by NameKey.
 */
#include "server/players.h"

#include <openssl/evp.h>

#include <cctype>

namespace {

constexpr size_t KeyDigits = 64;
constexpr size_t LongestName = 16;
constexpr char Hex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool NameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c == '.';
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += Hex[digest[i] >> 4];
    text += Hex[digest[i] & 15];
  }
  return text;
}

std::string PlayerKeyHash(const std::string& authorization) {
  const std::string scheme = "Bearer ";
  // The scheme's 7 characters and 64 digits make exactly 71, so reading i + 1 below stays inside
  // the string.
  if (authorization.size() != scheme.size() + KeyDigits || authorization.compare(0, scheme.size(), scheme) != 0) {
    return "";
  }
  std::string key;
  for (size_t i = scheme.size(); i < authorization.size(); i += 2) {
    const int high = HexValue(authorization[i]);
    const int low = HexValue(authorization[i + 1]);
    if (high < 0 || low < 0) return "";
    key += static_cast<char>(high * 16 + low);
  }
  // The 32 decoded bytes are hashed, not the digits, so upper- and lower-case spellings of one key
  // give the same hash.
  return Sha256Hex(key);
}

std::string NameProblem(const std::string& name) {
  if (name.empty()) return "a name needs at least 1 character";
  if (name.size() > LongestName) return "a name has at most 16 characters";
  for (const char c : name) {
    if (!NameCharacter(c)) return "a name holds only letters, digits, spaces, '-', '_' and '.'";
  }
  if (name.front() == ' ' || name.back() == ' ') return "a name neither starts nor ends with a space";
  return "";
}

std::string NameKey(const std::string& name) {
  std::string key = name;
  // Without the unsigned cast a negative char would be undefined behaviour in std::tolower.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}
