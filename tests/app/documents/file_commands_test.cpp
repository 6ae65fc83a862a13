// Default export names, the include modes of a metrics import and the writer, mode and
// encoding of a metrics export.
#include "app/documents/file_commands.h"
#include "app/documents/metrics_file_commands.h"

#include "app/fontio/export_prompt.h"
#include "documents_test_env.h"
#include "model/document/encodings.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"

namespace app::documents::testing {
namespace {

// The PostScript name wins over the full name, and the extension is appended as given, dot
// included. Without a font the base name is Untitled.
TEST_F(DocumentsTest, ExportNamesFollowThePostScriptName) {
  const ObjRef font = NewDict(kClassTagDict, 0);
  // The full name is not the PostScript name.
  TagDictPutString(font, kTagName, 0, "My Font Bold");
  TagDictPutString(font, kTagPostScriptFontName, 0, "MyFont-Bold");
  EXPECT_EQ(fontio::ExportDefaultName(font, ".epar"), "MyFont-Bold.epar");
  EXPECT_EQ(fontio::ExportDefaultName(kNullObject, ".epar"), "Untitled.epar");
  EXPECT_EQ(fontio::ExportDefaultName(kNullObject, ".fea"), "Untitled.fea");
  SendFree(font);
}

// Choices 1 and 2 map crosswise to modes 2 and 1, while 3 stays 3. The PFM flag matters for choice
// 4, which gives 16 without it and 3 with it; choice 1 gives 2 either way.
TEST(MetricsImport, IncludeModes) {
  const struct {
    int32_t choice;
    bool pfm;
    int32_t mode;
  } cases[] = {{1, false, 2}, {2, false, 1}, {3, false, 3}, {4, false, 16}, {4, true, 3}, {1, true, 2}};
  for (const auto& c : cases) EXPECT_EQ(ImportMetricsMode(c.choice, c.pfm), c.mode) << c.choice << c.pfm;
}

// The file type selects the writer and the encoding slot, and the include choice selects the mode,
// crosswise for 1 and 2 as in the import. For example, type 3 with include 2 gives the PFM writer,
// mode 1 and the standard encoding's slot.
TEST(MetricsExport, WriterModeAndEncodingByChoice) {
  // Read from the encoding roles instead of being written as a number, so the expected slot
  // follows the encoding list; the other two file types expect 1000.
  const int16_t standard = Encodings().roles.standard;
  const struct {
    int16_t fileType, include;
    ClassId writer;
    int32_t mode;
    int16_t slot;
  } cases[] = {{1, 1, kClassFMRW, 2, 1000},       {1, 2, kClassFMRW, 1, 1000},
               {1, 3, kClassFMRW, 3, 1000},       {2, 1, kClassAFMWrite, 2, 1000},
               {2, 3, kClassAFMWrite, 3, 1000},   {3, 2, kClassPFMWrite, 1, standard},
               {3, 3, kClassPFMWrite, 3, standard}};
  for (const auto& c : cases) {
    const MetricsExport how = MetricsExportFor(c.fileType, c.include);
    EXPECT_EQ(how.writer, c.writer) << c.fileType;
    EXPECT_EQ(how.mode, c.mode) << c.include;
    EXPECT_EQ(how.encoding_slot, c.slot) << c.fileType;
  }
}

}  // namespace
}  // namespace app::documents::testing
