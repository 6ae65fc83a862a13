// Licence-metadata documents written out as XML for people and other tools; nothing reads
// this form back.
#pragma once

#include <cstdint>

#include "epar/document.h"
#include "epar/io_stream.h"

namespace epar {

class XMLFilter : public Object {
 public:
  const char* className() const override { return "XMLFilter"; }
  static SmartPtr<XMLFilter> newXMLFilter(const SmartPtr<IOStream>& stream);

  void startTag(const char* name);
  void attribute(const char* name, std::int32_t value);
  void attribute(const char* name, UString* text);
  void attribute(const char* name, const char* text);
  void closeStartTag(bool empty);
  void endTag(const char* name);

 private:
  void indent();
  void writeEscaped(const char* utf8);

  SmartPtr<IOStream> stream_;
  int depth_ = 0;
};

class EPARXMLExporter : public Object {
 public:
  const char* className() const override { return "EPARXMLExporter"; }
  static SmartPtr<EPARXMLExporter> newEPARXMLExporter();
  void exportDocument(XMLFilter* filter, Document* document);
};

// Writes the document as XML to the path (replacing the file only once it is complete):
// 0, or 9 when the file cannot be made or written.
int exportXml(UString* path, Document* document);

}  // namespace epar
