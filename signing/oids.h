// Object identifiers used by the signing code, in dotted text form.
#pragma once

namespace signing {

// Public keys and signatures.
inline constexpr char kOidRsaEncryption[] = "1.2.840.113549.1.1.1";
inline constexpr char kOidX500Rsa[] = "2.5.8.1.1";
// Digests.
inline constexpr char kOidSha1[] = "1.3.14.3.2.26";
inline constexpr char kOidMd5[] = "1.2.840.113549.2.5";
// Certificate extensions and purposes.
inline constexpr char kOidExtKeyUsage[] = "2.5.29.37";
inline constexpr char kOidIndividualCodeSigning[] = "1.3.6.1.4.1.311.2.1.21";
inline constexpr char kOidCommercialCodeSigning[] = "1.3.6.1.4.1.311.2.1.22";
// PKCS #7 content types and attributes.
inline constexpr char kOidData[] = "1.2.840.113549.1.7.1";
inline constexpr char kOidSignedData[] = "1.2.840.113549.1.7.2";
inline constexpr char kOidContentType[] = "1.2.840.113549.1.9.3";
inline constexpr char kOidMessageDigest[] = "1.2.840.113549.1.9.4";
inline constexpr char kOidCounterSignature[] = "1.2.840.113549.1.9.6";
// Authenticode.
inline constexpr char kOidSpcIndirectData[] = "1.3.6.1.4.1.311.2.1.4";
inline constexpr char kOidSpcStatementType[] = "1.3.6.1.4.1.311.2.1.11";
inline constexpr char kOidSpcSpOpusInfo[] = "1.3.6.1.4.1.311.2.1.12";
inline constexpr char kOidSpcLinkType[] = "1.3.6.1.4.1.311.2.1.28";
inline constexpr char kOidFixedAttribute[] = "1.3.6.1.4.1.311.40.1";
inline constexpr char kOidTimeStampRequest[] = "1.3.6.1.4.1.311.3.2.1";

}  // namespace signing
