// ASN.1 objects of the signing code. Each object measures and writes its DER encoding
// (`Encode` without an output only measures); some read themselves back from a decoder or
// a stream. Children are held through shared references: the last one destroys the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "bytes/tag.h"
#include "signing/streams.h"

namespace signing {

class ASN1_decoder;

// Four-character type codes, first character most significant.
constexpr uint32_t FourCC(const char (&text)[5]) { return bytes::Tag(text); }

class ASN1_Object {
 public:
  virtual ~ASN1_Object() = default;
  virtual uint32_t TypeCode() const { return FourCC("ABST"); }
  // Octets of the DER encoding, written to `out` when given; -1 when the class cannot encode.
  virtual int32_t Encode(OutputStream* out) { return -1; }
  // Reads the object at the decoder's position.
  virtual bool Decode(ASN1_decoder& decoder) { return false; }
  // Reads the object straight from a byte stream; answers the octets consumed or -1.
  virtual int32_t DecodeStream(InputStream& in) { return -1; }
};

using ObjectRef = std::shared_ptr<ASN1_Object>;
using ObjectList = std::vector<ObjectRef>;

class ASN1_Oid : public ASN1_Object {
 public:
  ASN1_Oid() = default;
  explicit ASN1_Oid(std::string_view text) { SetFromText(text); }

  uint32_t TypeCode() const override { return FourCC(" OID"); }
  int32_t Encode(OutputStream* out) override;
  int32_t DecodeStream(InputStream& in) override;

  // Parses dotted decimal text ("1.2.840.113549.1.7.2"); false leaves the OID empty.
  bool SetFromText(std::string_view text);
  bool Equals(std::string_view text) const;
  bool NotEquals(std::string_view text) const { return !Equals(text); }
  bool EqualArcs(const ASN1_Oid& other) const { return arcs_ == other.arcs_; }

  // Sets the arcs from the content octets of an OBJECT IDENTIFIER (at least one octet).
  void SetFromContent(const uint8_t* content, int32_t length);

  int32_t ArcCount() const { return static_cast<int32_t>(arcs_.size()); }
  const std::vector<uint32_t>& Arcs() const { return arcs_; }
  void Clear() { arcs_.clear(); }

 private:
  std::vector<uint32_t> arcs_;
};

// Octets written verbatim (tag -1) or wrapped in one header of their own.
class ASN1_RawObject : public ASN1_Object {
 public:
  ASN1_RawObject(int32_t tag, int32_t class_form) : tag_(tag), class_form_(class_form) {}
  // A raw object with tag -1 over n bytes: an owned copy when `copy`, else borrowed.
  ASN1_RawObject(const uint8_t* bytes, int32_t n, bool copy);

  uint32_t TypeCode() const override { return FourCC(" RAW"); }
  int32_t Encode(OutputStream* out) override { return EncodeRaw(out); }
  virtual int32_t EncodeRaw(OutputStream* out);
  // Captures the complete element under the cursor (tag -1 afterwards).
  bool Decode(ASN1_decoder& decoder) override;

  void SetData(const uint8_t* bytes, int32_t n, bool borrowed);
  void SetOwned(std::vector<uint8_t> bytes, int32_t n);
  void SetTag(int32_t tag, int32_t class_form) {
    tag_ = tag;
    class_form_ = class_form;
  }
  void CopyData(const uint8_t* bytes, int32_t n);
  void Release();

  int32_t Tag() const { return tag_; }
  int32_t ClassForm() const { return class_form_; }
  const uint8_t* Data() const { return data_; }
  int32_t Length() const { return length_; }

 protected:
  int32_t tag_;
  int32_t class_form_;
  const uint8_t* data_ = nullptr;
  int32_t length_ = 0;
  bool borrowed_ = false;
  std::vector<uint8_t> owned_;
};

// Octets encoded as an OCTET STRING.
class ASN1_Octet : public ASN1_RawObject {
 public:
  ASN1_Octet() : ASN1_RawObject(-1, 0) {}
  ASN1_Octet(const uint8_t* bytes, int32_t n, bool copy) : ASN1_RawObject(bytes, n, copy) {}

  uint32_t TypeCode() const override { return FourCC(" OCT"); }
  int32_t Encode(OutputStream* out) override;
  // Reads one element of any tag and keeps its content octets.
  int32_t DecodeStream(InputStream& in) override;
};

// A constructed element around its children, or (tag -1) the children back to back.
class ASN1_Sequence : public ASN1_Object {
 public:
  explicit ASN1_Sequence(int32_t tag = 16, int32_t class_form = 1)
      : tag_(tag), class_form_(class_form) {}

  uint32_t TypeCode() const override { return FourCC(" SEQ"); }
  int32_t Encode(OutputStream* out) override;

  void Append(ObjectRef child) { children_.push_back(std::move(child)); }
  const ObjectList& Children() const { return children_; }

 private:
  int32_t tag_;
  int32_t class_form_;
  ObjectList children_;
};

class ASN1_Null : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC("NULL"); }
  int32_t Encode(OutputStream* out) override;
  int32_t DecodeStream(InputStream& in) override;
};

// The Authenticode indirect-data content: the digest algorithm (`data`, an OID) and the
// digest of the signed bytes. Its encoding is the content of SpcIndirectDataContent.
class ASN1_spcIndirectDataContext : public ASN1_Object {
 public:
  uint32_t TypeCode() const override { return FourCC("SIDC"); }
  int32_t Encode(OutputStream* out) override;

  void SetDigest(const uint8_t* bytes, int32_t n) { digest_.assign(bytes, bytes + n); }
  const std::vector<uint8_t>& Digest() const { return digest_; }

  ObjectRef data;

 private:
  std::vector<uint8_t> digest_;
};

}  // namespace signing
