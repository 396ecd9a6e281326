// Players have no passwords: a client makes a random 256-bit key, keeps it,
// and sends it as "Authorization: Bearer <64 hexadecimal digits>"; the
// server keeps only its SHA-256. A player's name is 1 to 16 letters,
// digits, spaces, '-', '_' or '.', neither starting nor ending with a
// space, and taken by one player only (compared without case).
#pragma once

#include <string>

// The hash the store keeps of the key in an Authorization header, or ""
// when the header holds no well-formed key.
std::string PlayerKeyHash(const std::string& authorization);

// Why the name cannot be used ("" when it can).
std::string NameProblem(const std::string& name);
// The name as compared for uniqueness.
std::string NameKey(const std::string& name);

// SHA-256 of bytes, as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
