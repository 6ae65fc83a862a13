#include "opentype/table_factory.h"

#include "opentype/cff_table.h"
#include "opentype/cmap_table.h"
#include "opentype/dsig_table.h"
#include "opentype/gpos_table.h"
#include "opentype/gsub_table.h"
#include "opentype/head_table.h"
#include "opentype/kern_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/name_table.h"
#include "opentype/opentype_context.h"
#include "opentype/os2_table.h"

namespace otf {

namespace {

struct Registration {
  std::uint32_t tag;
  std::unique_ptr<FontTable> (*create)(std::uint32_t tag);
};

template <class T>
std::unique_ptr<FontTable> Create(std::uint32_t tag) {
  return std::make_unique<T>(tag);
}

constexpr Registration kRegistry[] = {
#define OTF_TABLE(text, cls) {MakeTag(text), &Create<cls>},
#include "opentype/table_registry.def"
#undef OTF_TABLE
};

constexpr std::uint32_t kRequired[] = {MakeTag("maxp"), MakeTag("head"), MakeTag("hhea"),
                                       MakeTag("hmtx"), MakeTag("OS/2"), MakeTag("name"),
                                       MakeTag("post"), MakeTag("cmap"), MakeTag("CFF ")};
constexpr std::uint32_t kOptional[] = {MakeTag("GPOS"), MakeTag("kern"), MakeTag("GSUB"),
                                       MakeTag("DSIG"), MakeTag("EULA")};

}  // namespace

std::unique_ptr<FontTable> MakeRegisteredTable(std::uint32_t tag) {
  for (const Registration& r : kRegistry) {
    if (r.tag == tag && r.create != nullptr) return r.create(tag);
  }
  return nullptr;
}

TableFactory& TableFactory::Instance() {
  std::unique_ptr<TableFactory>& factory = OpenType().factory;
  if (!factory) factory.reset(new TableFactory());
  return *factory;
}

void TableFactory::Destroy() { OpenType().factory.reset(); }

FontTable* TableFactory::CreateTable(std::uint32_t tag, bool raw) {
  auto found = tables_.find(tag);
  if (found != tables_.end()) return found->second.get();
  std::unique_ptr<FontTable> table =
      raw ? std::make_unique<DefaultTable>(tag) : MakeRegisteredTable(tag);
  if (!table) return nullptr;
  FontTable* result = table.get();
  tables_.emplace(tag, std::move(table));
  return result;
}

FontTable* TableFactory::GetTable(std::uint32_t tag, bool create) {
  auto found = tables_.find(tag);
  if (found != tables_.end()) return found->second.get();
  return create ? CreateTable(tag, false) : nullptr;
}

void TableFactory::SortedTags(std::vector<std::uint32_t>& tags) const {
  tags.clear();
  for (const auto& entry : tables_) tags.push_back(entry.first);
}

std::unique_ptr<FontTable> TableFactory::RemoveTable(std::uint32_t tag) {
  auto found = tables_.find(tag);
  if (found == tables_.end()) return nullptr;
  std::unique_ptr<FontTable> table = std::move(found->second);
  tables_.erase(found);
  return table;
}

FontInfo& FontInfo::Instance() {
  static FontInfo info;
  return info;
}

const std::uint32_t* FontInfo::RequiredTags(std::uint32_t* count) const {
  if (count != nullptr) *count = std::size(kRequired);
  return kRequired;
}

const std::uint32_t* FontInfo::OptionalTags(std::uint32_t* count) const {
  if (count != nullptr) *count = std::size(kOptional);
  return kOptional;
}

std::uint16_t FontInfo::GetNumGlyphs() const {
  auto* maxp = TableFactory::Instance().Get<MAXPTable>(MakeTag("maxp"));
  return maxp != nullptr ? maxp->GetNumGlyphs() : 0;
}

std::uint16_t FontInfo::GetNumberOfHMetrics() const {
  auto* hhea = TableFactory::Instance().Get<HHEATable>(MakeTag("hhea"));
  return hhea != nullptr ? hhea->GetNumberOfHMetrics() : 0;
}

std::uint16_t FontInfo::GetAdvanceWidth(std::uint16_t glyph) const {
  auto* hmtx = TableFactory::Instance().Get<HMTXTable>(MakeTag("hmtx"));
  return hmtx != nullptr ? hmtx->GetAdvanceWidth(glyph) : 0;
}

std::int16_t FontInfo::GetLeftSideBearing(std::uint16_t glyph) const {
  auto* hmtx = TableFactory::Instance().Get<HMTXTable>(MakeTag("hmtx"));
  return hmtx != nullptr ? hmtx->GetLeftSideBearing(glyph) : 0;
}

}  // namespace otf
