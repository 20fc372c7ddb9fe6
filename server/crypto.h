#pragma once
// The few cryptographic pieces the server needs, on OpenSSL. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace ink::server {

// `n` bytes from the system's secure generator; throws std::runtime_error when it has none.
std::string RandomBytes(size_t n);
std::string Base64UrlEncode(std::string_view bytes);
std::optional<std::string> Base64UrlDecode(std::string_view text);
std::string HexEncode(std::string_view bytes);
std::string Sha256Hex(std::string_view data);
std::string HmacSha256Hex(std::string_view key, std::string_view data);
bool ConstantTimeEquals(std::string_view a, std::string_view b);
// Whether `signature` is the RS256 signature of `signedPart` by the RSA public key with modulus
// `n` and exponent `e` (big-endian bytes, as a JWKS gives them after Base64url decoding).
bool VerifyRs256(std::string_view n, std::string_view e, std::string_view signedPart,
                 std::string_view signature);

}  // namespace ink::server
