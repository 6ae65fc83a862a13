// Streams, filters, files and folders as objects of the runtime.
//
// The behaviour lives in the C++ classes of stream.h, memory_streams.h and mfile.h; an
// object of a stream class (MStream and its descendants) is backed by one of them, and the
// messages of the classes (Free, ObjectGetNext, 173-179, 200-220, 737; 180-199 for files
// and folders) are answered by the backing object. A class implemented elsewhere (the
// object filter, resource and print streams) backs its objects the same way with
// `NewStreamObject`.
//
// The other way round, `ObjectStream` lets any stream object stand in a C++ chain: it holds
// the object (retained) and passes the protocol on as messages.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream.h"

// Attaches the methods of the stream, filter, file and folder classes. Start-up calls it
// before InitClasses; safe to call more than once.
void RegisterStreamClasses();

// A new object of `cls` backed by `impl`; count 0.
ObjRef NewStreamObject(ClassId cls, StreamRef impl);
// The backing stream of an object; null for an object without one.
StreamRef StreamOfObject(ObjRef obj);
// The object that stands for `stream`: the object it was made for, or a new object of
// class MStream backed by it.
ObjRef ObjectOfStream(const StreamRef& stream);

// A stream object as a C++ stream.
class ObjectStream : public MStream {
 public:
  explicit ObjectStream(ObjRef obj);
  ~ObjectStream() override;
  ObjectStream(const ObjectStream&) = delete;
  ObjectStream& operator=(const ObjectStream&) = delete;

  ObjRef Object() const { return obj_; }
  void Close() override;
  int32_t GetEnd() override;
  int32_t GetPosition() override;
  void Open(uint16_t mode) override;
  bool Read(int32_t& count, void* buffer) override;
  int32_t SetPosition(int32_t position) override;
  int32_t Write(int32_t& count, const void* data) override;
  ObjRef ReadObject() override;
  void WriteObject(ObjRef obj) override;

 private:
  ObjRef obj_;
};

// The C++ stream for a stream object: its backing stream, or an ObjectStream over it.
StreamRef AsStream(ObjRef obj);

// File and folder objects (classes MFile and MDirectory).
ObjRef NewFileObject(FileRef file);
ObjRef NewDirectoryObject(DirRef dir);
FileRef FileOfObject(ObjRef obj);
DirRef DirectoryOfObject(ObjRef obj);
