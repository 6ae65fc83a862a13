/*
 * Writes a document as indented XML and puts it in place of the target file only once it is
 * complete. exportXml opens a SafeSave, exportDocument walks the sections category by category,
 * and XMLFilter turns its calls into text on the stream. The filter keeps only a nesting depth and
 * does not check the order of calls: startTag, then attributes, then closeStartTag, and endTag
 * only for an element that was not closed as empty.
 */
#include "epar/xml_export.h"

#include <cstring>

#include "epar/safe_save.h"
#include "epar/vocabulary.h"

namespace epar {

SmartPtr<XMLFilter> XMLFilter::newXMLFilter(const SmartPtr<IOStream>& stream) {
  SmartPtr<XMLFilter> filter(new XMLFilter);
  filter->stream_ = stream;
  return filter;
}

void XMLFilter::indent() {
  for (int i = 0; i < depth_; ++i) stream_->writeString("\t");
}

// Leaves the tag open for attributes. The depth goes up after indenting, so the children sit one
// tab deeper.
void XMLFilter::startTag(const char* name) {
  indent();
  stream_->printf("<%s", name);
  ++depth_;
}

void XMLFilter::attribute(const char* name, std::int32_t value) { stream_->printf(" %s=\"%d\"", name, value); }

void XMLFilter::attribute(const char* name, UString* text) {
  attribute(name, text ? text->utf8() : nullptr);
}

// A null text gives an empty value. The name is written unescaped, so it must be a valid XML name.
void XMLFilter::attribute(const char* name, const char* text) {
  stream_->printf(" %s=\"", name);
  writeEscaped(text);
  stream_->writeString("\"");
}

// Ampersand, less-than and double quote become entity references. Tab, line feed and
// carriage return are written as character references so that attribute normalisation
// keeps them; the other control characters cannot appear in XML 1.0 at all and become
// U+FFFD, so texts taken from fonts always give a well-formed file.
void XMLFilter::writeEscaped(const char* utf8) {
  if (!utf8) return;
  // Start of the stretch not yet written. Plain bytes go out in one piece: for "a&b" the run "a"
  // is written, then the entity, and the run restarts at "b".
  const char* run = utf8;
  auto flush = [&](const char* at) {
    if (at > run) stream_->write(run, static_cast<std::uint32_t>(at - run));
  };
  const char* p = utf8;
  while (*p) {
    const auto c = static_cast<unsigned char>(*p);
    const char* replacement = nullptr;
    std::size_t width = 1;
    switch (c) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '"': replacement = "&quot;"; break;
      case '\t': replacement = "&#9;"; break;
      case '\n': replacement = "&#10;"; break;
      case '\r': replacement = "&#13;"; break;
      default:
        if (c < 0x20) {
          replacement = "\xEF\xBF\xBD";
        } else if (c == 0xEF && static_cast<unsigned char>(p[1]) == 0xBF &&
                   (static_cast<unsigned char>(p[2]) == 0xBE || static_cast<unsigned char>(p[2]) == 0xBF)) {
          replacement = "\xEF\xBF\xBD";  // U+FFFE and U+FFFF are not characters
          width = 3;
        }
    }
    if (replacement) {
      flush(p);
      stream_->writeString(replacement);
      p += width;
      run = p;
    } else {
      ++p;
    }
  }
  flush(p);
}

void XMLFilter::closeStartTag(bool empty) {
  if (empty) {
    stream_->writeString("/>\n");
    // An empty element gets no endTag, so its level is taken back here.
    --depth_;
  } else {
    stream_->writeString(">\n");
  }
}

void XMLFilter::endTag(const char* name) {
  // Lowered before indenting so that the end tag lines up with its start tag.
  --depth_;
  indent();
  stream_->printf("</%s>\n", name);
}

SmartPtr<EPARXMLExporter> EPARXMLExporter::newEPARXMLExporter() {
  return SmartPtr<EPARXMLExporter>(new EPARXMLExporter);
}

namespace {

// Falls back to the number when a code has no name, so an unknown code still appears in the
// output: code 0 as a kind gives kind="0".
void codeAttribute(XMLFilter& filter, const char* attribute, const char* name, std::uint16_t code) {
  if (name)
    filter.attribute(attribute, name);
  else
    filter.attribute(attribute, static_cast<std::int32_t>(code));
}

}  // namespace

void EPARXMLExporter::exportDocument(XMLFilter* filter, Document* document) {
  if (!filter || !document) return;
  filter->startTag("epar");
  filter->attribute("version", static_cast<std::int32_t>(document->version()));
  filter->closeStartTag(false);
  for (std::uint16_t category : {kPermission, kInformation, kRecommendation}) {
    const auto sections = document->categorySectionList(category);
    // A category without sections gets no element at all, rather than one with a count of 0.
    if (sections.empty()) continue;
    filter->startTag(categoryPlural(category));
    filter->attribute("count", static_cast<std::int32_t>(sections.size()));
    filter->closeStartTag(false);
    for (const auto& section : sections) {
      filter->startTag(categorySingular(category));
      codeAttribute(*filter, "kind", kindName(category, section->kind()), section->kind());
      // Information sections are written without values, only with their kind and strings.
      if (category != kInformation) {
        codeAttribute(*filter, "value1", valueName(category, section->value1()), section->value1());
        filter->attribute("value2", static_cast<std::int32_t>(section->value2()));
      }
      if (!section->hasStrings()) {
        filter->closeStartTag(true);
        continue;
      }
      filter->closeStartTag(false);
      for (const auto& [language, text] : section->stringMap()) {
        filter->startTag("string");
        filter->attribute("languageID", static_cast<std::int32_t>(language));
        filter->attribute("value", text.get());
        filter->closeStartTag(true);
      }
      filter->endTag(categorySingular(category));
    }
    filter->endTag(categoryPlural(category));
  }
  filter->endTag("epar");
}

int exportXml(UString* path, Document* document) {
  const char* target = path ? path->utf8() : nullptr;
  // 9 is kFileFailure in manager.h; a missing path is reported the same way as a file that cannot
  // be written.
  if (!target || !*target) return 9;
  SafeSave save(target);
  if (!save.stream()) return 9;
  auto filter = XMLFilter::newXMLFilter(SmartPtr<IOStream>(save.stream()));
  EPARXMLExporter::newEPARXMLExporter()->exportDocument(filter.get(), document);
  // Lets go of the filter before commit closes the stream it writes to.
  filter = nullptr;
  // Until commit succeeds the target keeps its old content, so an early return leaves it as it
  // was.
  return save.commit() ? 0 : 9;
}

}  // namespace epar
