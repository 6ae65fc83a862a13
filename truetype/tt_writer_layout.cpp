// The generator's layout and stored tables: GSUB, GPOS and GDEF from the font's layout data
// and kerning through the feature compiler (its feature file in a private temporary folder),
// the VOLT project text kept as 'TSIV', and the font's stored tables passed through.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fontlib/font/font.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/glyph/library_options.h"
#include "truetype/os2_table.h"
#include "truetype/registries.h"
#include "truetype/tt_layout_service.h"
#include "truetype/tt_writer_work.h"

namespace truetype {

namespace {

LayoutService& StoredLayoutService() {
  static LayoutService service;
  return service;
}

// The empty GSUB that goes with a GPOS compiled alone: version 1.0 and three empty lists.
constexpr uint8_t kEmptyGsub[16] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0C,
                                    0x00, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Tables the generator builds itself: a stored copy of one of them is older than the font
// being written and is never passed through.
constexpr const char* kBuiltTags[] = {"glyf", "loca", "hmtx", "hhea", "head", "maxp", "cmap", "name",
                                      "post", "OS/2", "cvt ", "fpgm", "prep", "gasp", "hdmx", "LTSH",
                                      "VDMX", "kern", "vhea", "vmtx", "EBDT", "EBLC", "EBSC", "DSIG"};

bool IsLayoutTag(const std::string& tag) { return tag == "GSUB" || tag == "GPOS" || tag == "GDEF"; }

// A private folder for the feature file, removed with what it holds.
class PrivateFolder {
 public:
  PrivateFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/quill-fea-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
  }
  ~PrivateFolder() {
    if (path_.empty()) return;
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
  }
  bool ok() const { return !path_.empty(); }
  // Creates a new file in the folder (never an existing one) and writes the text to it.
  bool Write(const std::string& name, const std::string& text, std::string* path) {
    *path = path_ + "/" + name;
    const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    files_.push_back(*path);
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == text.size();
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace

TTF_TABLE* AddRawTable(TTF& ttf, const char* tag, const std::vector<uint8_t>& bytes, int32_t id) {
  if (id >= 0) ttf.RemoveTable(id);
  auto* table = new (std::nothrow) TTF_TABLE(bytes::Tag(tag), &ttf, 0, 0, 0);
  if (table == nullptr) return nullptr;
  table->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ttf.SetTable(id, table);
  return table;
}

void SetLayoutService(LayoutService service) { StoredLayoutService() = std::move(service); }
const LayoutService& GetLayoutService() { return StoredLayoutService(); }

void TTF_WRITER::BuildLayoutTables(Work& w) {
  if (w.spacer) return;
  fontlib::FONT& font = *w.font;
  const fontlib::OT_DATA* data = font.layout;
  const bool layout = data != nullptr && (flags_ & kTTWLayout) && data->HasFeatureText();
  const bool kerning = font.CountKerningPairs(0) > 0 && options_.option21 != 0;
  const bool ready = (flags_ & kTTWFeaturesReady) != 0;
  if (!ready && !kerning && !layout) return;
  const LayoutService& service = StoredLayoutService();
  const fontlib::LIBRARY_OPTIONS* library = fontlib::LibraryOptions();
  auto failed = [&](const std::string& why) {
    ReportError(2, why);
    w.layoutFailed = true;
    if (w.progress != nullptr) w.progress(12, -10);
  };
  try {
    if (data != nullptr && (library == nullptr || library->option22 != 0)) {
      if (!service.buildGdef) throw MissingService("GDEF builder of the layout data");
      const std::vector<uint8_t> gdef = service.buildGdef(font);
      if (!gdef.empty() && AddRawTable(*w.ttf, "GDEF", gdef, kIdGDEF) != nullptr) w.gdefBuilt = true;
    }
    bool mortOnly = false;
    if (data != nullptr) {
      mortOnly = data->featureBlocks.size() == 1 && data->featureBlocks[0]->tag == "MORT" &&
                 data->languageSystemText.empty();
    }
    if (!(ready || kerning || (layout && !mortOnly))) return;
    if (!service.compile) throw MissingService("feature compiler");
    PrivateFolder folder;
    FeatureCompileJob job;
    job.font = &font;
    job.glyphOrder = glyphOrder_;
    job.setting = options_.option19;
    if (ready) {
      if (readyFeatureFile_.empty()) throw MissingService("feature file to compile (none was given)");
      job.featureFile = readyFeatureFile_;
    } else {
      std::ostringstream text;
      if (library == nullptr || library->option23 != 0) {
        if (!service.writeClasses) throw MissingService("class definitions of the feature text");
        service.writeClasses(font, text);
      }
      bool ownKern = false;
      if (layout) {
        if (!service.writeFeatures) throw MissingService("feature text of the layout data");
        service.writeFeatures(font, text);
        for (const auto& block : data->featureBlocks) ownKern = ownKern || block->tag == "kern";
      }
      if (kerning && !ownKern) {
        if (!service.writeKernFeature) throw MissingService("kern feature text of the font's kerning");
        service.writeKernFeature(font, text);
      }
      if (!folder.ok() || !folder.Write("features.fea", text.str(), &job.featureFile))
        throw MissingService("private folder for the feature file");
    }
    CompiledLayout result;
    auto message = [&](int32_t level, const char* text) { ReportError(level, text != nullptr ? text : ""); };
    const int32_t code = service.compile(job, &result, message);
    if (code != 0) {
      failed("The feature compiler failed (" + std::to_string(code) + ").");
      return;
    }
    if (auto* os2 = CastTo<OS2TABLE>(w.ttf->GetTableObject(kIdOS2)))
      os2->usMaxContext = static_cast<uint16_t>(std::clamp(result.maxContext, 0, 65535));
    if (!result.gsub.empty() && AddRawTable(*w.ttf, "GSUB", result.gsub, kIdGSUB) != nullptr) w.gsubBuilt = true;
    if (!result.gpos.empty() && AddRawTable(*w.ttf, "GPOS", result.gpos, kIdGPOS) != nullptr) {
      w.gposBuilt = true;
      if (!w.gsubBuilt &&
          AddRawTable(*w.ttf, "GSUB", std::vector<uint8_t>(std::begin(kEmptyGsub), std::end(kEmptyGsub)), kIdGSUB))
        w.gsubBuilt = true;
    }
    if (options_.option29 != 0 && !result.gpos.empty()) {
      if (!service.voltProject) throw MissingService("VOLT project text");
      const std::string volt = service.voltProject(font, result.gpos, result.gsub);
      const int32_t old = font.FindStoredTable("TSIV");
      if (old >= 0) font.storedTables.DeleteEntry(old), font.storedTables.Remove(old, 1, true);
      auto* table = new fontlib::STORED_TABLE();
      std::memcpy(table->tag, "TSIV", 4);
      table->data.assign(volt.begin(), volt.end());
      font.storedTables.Append(&table, 1);
    }
  } catch (const std::exception& e) {
    failed(std::string("The layout tables were not built: ") + e.what());
  }
}

void TTF_WRITER::CopyStoredTables(Work& w) {
  fontlib::FONT& font = *w.font;
  for (int32_t k = 0; k < font.storedTables.count; ++k) {
    const fontlib::STORED_TABLE* stored = font.storedTables.data[k];
    if (stored == nullptr) continue;
    const std::string tag(stored->tag, 4);
    bool skip = false;
    for (const char* built : kBuiltTags) skip = skip || tag == built;
    if (IsLayoutTag(tag)) {
      const bool made = (tag == "GSUB" && w.gsubBuilt) || (tag == "GPOS" && w.gposBuilt) || (tag == "GDEF" && w.gdefBuilt);
      // The font's own layout stays when the compiler failed: it is not lost with the failure.
      skip = made || (!(flags_ & kTTWKeepLayoutTables) && !w.layoutFailed);
    }
    if (skip) continue;
    int32_t id = -1;
    for (int32_t r = 0; r < kTableIdCount; ++r) {
      if (GetTableIdEntry(r)->tag == bytes::Tag(tag.c_str())) id = r;
    }
    AddRawTable(*w.ttf, tag.c_str(), stored->data, id);
  }
}

}  // namespace truetype
