#include "truetype/tt_object.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "bytes/sfnt_checksum.h"

namespace truetype {

// ---- TTObject ----

TTObject::~TTObject() { TTObject::DeleteChildren(); }

void TTObject::DeleteChildren() {
  for (TTObject* child : children_) delete child;
  children_.clear();
  children_.shrink_to_fit();
}

TTObject* TTObject::Clone() const {
  auto* copy = new (std::nothrow) TTObject;
  if (!copy) return nullptr;
  copy->Assign(*this);
  copy->parent_ = parent_;
  return copy;
}

void TTObject::Assign(const TTObject& other) {
  if (&other == this) return;
  DeleteChildren();
  state_ = other.state_;
  error_ = other.error_;
  for (const TTObject* child : other.children_) {
    if (!child) continue;
    TTObject* copy = child->Clone();
    if (!copy) {
      error_ = kTTOutOfMemory;
      continue;
    }
    AddChild(copy);
  }
}

int32_t TTObject::AddChild(TTObject* child) {
  try {
    children_.push_back(child);
  } catch (const std::bad_alloc&) {
    error_ = kTTOutOfMemory;
    return GetChildCount();
  }
  if (child) child->parent_ = this;
  return GetChildCount();
}

int32_t TTObject::InsertChild(TTObject* child, int32_t index) {
  if (index < 0 || index > GetChildCount()) index = GetChildCount();
  try {
    children_.insert(children_.begin() + index, child);
  } catch (const std::bad_alloc&) {
    error_ = kTTOutOfMemory;
    return GetChildCount();
  }
  if (child) child->parent_ = this;
  return GetChildCount();
}

void TTObject::RemoveChildren(int32_t first, int32_t last) {
  if (first < 0 || first > last || last >= GetChildCount()) return;
  for (int32_t i = first; i <= last; ++i) delete children_[i];
  children_.erase(children_.begin() + first, children_.begin() + last + 1);
  if (children_.empty()) children_.shrink_to_fit();
}

void TTObject::AddChildChanged(TTObject* child) {
  state_ = kTTChanged;
  AddChild(child);
}

TTObject* TTObject::DetachChild(int32_t index) {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  TTObject* child = children_[index];
  children_.erase(children_.begin() + index);
  return child;
}

// ---- TTStreamed ----

int32_t TTStreamed::LoadFrom(TTF_FILE* stream) {
  in_ = stream;
  return Load();
}

int32_t TTStreamed::SaveTo(TTF_FILE* stream) {
  out_ = stream;
  return Save();
}

void TTStreamed::Reset() {
  error_ = kTTNoError;
  state_ = kTTNew;
}

TTF_FILE* TTStreamed::ResolveInput() {
  if (!in_) {
    if (auto* p = dynamic_cast<TTStreamed*>(parent_)) in_ = p->ResolveInput();
  }
  if (!in_ || in_->State() < 0) return nullptr;
  return in_;
}

TTF_FILE* TTStreamed::ResolveOutput() {
  if (!out_) {
    if (auto* p = dynamic_cast<TTStreamed*>(parent_)) out_ = p->ResolveOutput();
  }
  if (!out_ || out_->State() < 0) return nullptr;
  return out_;
}

int32_t TTStreamed::Read(void* buffer, int32_t itemSize, int32_t count) {
  TTF_FILE* in = ResolveInput();
  if (!in) {
    error_ = kTTNoStream;
    return 0;
  }
  if (itemSize <= 0 || count <= 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const int64_t total = int64_t(itemSize) * count;
  if (total > INT32_MAX) {
    error_ = kTTInvalid;
    return 0;
  }
  int64_t done = 0;
  if (itemSize == 1 || itemSize == 2 || itemSize == 4) {
    while (done < total) {
      const auto chunk = static_cast<int32_t>(std::min<int64_t>(total - done, 0x7FF0));
      if (in->Read(bytes + done, chunk) != chunk) {
        error_ = kTTReadFailure;
        return 0;
      }
      done += chunk;
    }
    if (itemSize > 1) {
      for (int64_t i = 0; i < total; i += itemSize) std::reverse(bytes + i, bytes + i + itemSize);
    }
  } else {
    for (int64_t i = 0; i < total; i += itemSize)
      for (int32_t k = itemSize - 1; k >= 0; --k) done += in->Read(bytes + i + k, 1);
  }
  return static_cast<int32_t>(done / itemSize);
}

int32_t TTStreamed::Write(const void* buffer, int32_t itemSize, int32_t count) {
  TTF_FILE* out = ResolveOutput();
  if (!out) {
    error_ = kTTNoStream;
    return 0;
  }
  if (itemSize <= 0 || count <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  int64_t written = 0;
  if (itemSize == 1) {
    for (int64_t done = 0; done < count;) {
      const auto chunk = static_cast<int32_t>(std::min<int64_t>(count - done, 0x7FFF));
      written += out->Write(bytes + done, chunk);
      done += chunk;
    }
  } else {
    for (int64_t i = 0; i < int64_t(count) * itemSize; i += itemSize)
      for (int32_t k = itemSize - 1; k >= 0; --k) written += out->Write(bytes + i + k, 1);
  }
  // A stream that took fewer bytes than it was given has lost part of the file: the caller's
  // save must not report success.
  if (written != int64_t(count) * itemSize) error_ = kTTWriteFailure;
  return static_cast<int32_t>(written);
}

int32_t TTStreamed::WriteBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return 0;
  return Write(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
}

bool TTStreamed::ReadRange(uint32_t offset, uint32_t length, std::vector<uint8_t>& out) {
  TTF_FILE* in = ResolveInput();
  if (!in) {
    error_ = kTTNoStream;
    return false;
  }
  const int64_t available = in->GetLength();
  if (int64_t(offset) + length > available) {
    error_ = kTTReadFailure;
    return false;
  }
  try {
    out.assign(length, 0);
  } catch (const std::bad_alloc&) {
    error_ = kTTOutOfMemory;
    return false;
  }
  if (length == 0) return true;
  if (in->Seek(static_cast<int32_t>(offset), 0) != int32_t(offset)) {
    error_ = kTTReadFailure;
    return false;
  }
  return Read(out.data(), 1, static_cast<int32_t>(length)) == int32_t(length);
}

bool TTStreamed::ViewRange(uint32_t offset, uint32_t length, std::vector<uint8_t>& storage,
                           std::span<const uint8_t>& out) {
  out = {};
  TTF_FILE* in = ResolveInput();
  const std::span<const uint8_t> whole = in != nullptr ? in->Contiguous() : std::span<const uint8_t>{};
  if (whole.data() == nullptr) {
    if (!ReadRange(offset, length, storage)) return false;
    out = std::span<const uint8_t>(storage.data(), storage.size());
    return true;
  }
  // The bounds ReadRange checks: the range lies inside the file's data.
  if (uint64_t(offset) + length > whole.size()) {
    error_ = kTTReadFailure;
    return false;
  }
  out = whole.subspan(offset, length);
  return true;
}

// ---- TTF_TABLE ----

std::string TagText(uint32_t tag) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(tag >> (24 - 8 * i));
  return s;
}

TTF_TABLE::TTF_TABLE(uint32_t tag, TTObject* parent, uint32_t length, uint32_t checksum,
                     uint32_t offset)
    : tag_(tag),
      dirChecksum_(checksum),
      offset_(offset),
      length_(length),
      dirOffset_(offset),
      dirLength_(length),
      loaded_(length == 0) {
  parent_ = parent;
  if (state_ != kTTRead) state_ = kTTListed;
}

TTObject* TTF_TABLE::Clone() const {
  auto* copy = new (std::nothrow) TTF_TABLE(tag_, parent_, length_, dirChecksum_, offset_);
  if (!copy) return nullptr;
  copy->Assign(*this);
  return copy;
}

void TTF_TABLE::CopyTableFields(const TTF_TABLE& other) {
  tag_ = other.tag_;
  dirChecksum_ = other.dirChecksum_;
  offset_ = other.offset_;
  length_ = other.length_;
  dirOffset_ = other.dirOffset_;
  dirLength_ = other.dirLength_;
  computedChecksum_ = other.computedChecksum_;
  data_ = other.data_;
  loaded_ = other.loaded_;
  CopyStreamsFrom(other);
}

void TTF_TABLE::Assign(const TTObject& other) {
  TTObject::Assign(other);
  if (const auto* t = dynamic_cast<const TTF_TABLE*>(&other)) CopyTableFields(*t);
}

bool TTF_TABLE::BeginLoad() {
  TTF_FILE* in = ResolveInput();
  if (!in) {
    error_ = kTTNoStream;
    return false;
  }
  error_ = kTTNoError;
  state_ = kTTRead;
  in->Seek(static_cast<int32_t>(dirOffset_), 0);
  return true;
}

bool TTF_TABLE::BeginSave() {
  if (state_ == kTTListed) return false;
  if (!ResolveOutput()) {
    error_ = kTTNoStream;
    return false;
  }
  error_ = kTTNoError;
  return true;
}

int32_t TTF_TABLE::Load() {
  if (!BeginLoad()) return 0;
  if (loaded_) return 1;
  if (!ReadTableBytes(data_)) {
    data_.clear();
    return 0;
  }
  return 1;
}

int32_t TTF_TABLE::Save() {
  if (!BeginSave()) return 0;
  WriteBytes(data_);
  return error_ == kTTNoError;
}

uint32_t TTF_TABLE::GetData(const uint8_t** data) const {
  if (data) *data = data_.empty() ? nullptr : data_.data();
  return static_cast<uint32_t>(data_.size());
}

void TTF_TABLE::SetData(const uint8_t* data, uint32_t length) {
  data_.assign(data, data + length);
  loaded_ = true;
  state_ = kTTChanged;
}

uint32_t TTF_TABLE::ComputeChecksum(TTF_FILE* stream) {
  TTF_FILE* savedIn = in_;
  in_ = stream;
  const int32_t savedPos = stream ? stream->Tell() : 0;
  uint32_t sum = 0;
  if (stream) {
    // The last word takes the padding bytes written after the table.
    stream->Seek(static_cast<int32_t>(offset_), 0);
    std::vector<uint8_t> words(((size_t(length_) + 3) / 4) * 4, 0);
    if (!words.empty()) stream->Read(words.data(), static_cast<int32_t>(words.size()));
    sum = bytes::TableChecksum(words);
    stream->Seek(savedPos, 0);
  }
  in_ = savedIn;
  computedChecksum_ = sum;
  return sum;
}

// ---- helpers ----

int16_t ToF2Dot14(double x) {
  // Rounds to nearest with halves up; truncating toward zero would move every negative
  // value one unit toward zero.
  const double v = std::floor(x * 16384.0 + 0.5);
  // Out-of-range values saturate instead of wrapping.
  if (!(v >= -32768.0)) return -32768;
  if (v > 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

ByteBlock::ByteBlock(const void* data, int32_t n) {
  if (n > 0) bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
}

}  // namespace truetype
