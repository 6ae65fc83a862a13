#include "app/tools/transform_in_place.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "app/undo/dict_commands.h"
#include "model/document/tag_access.h"
#include "model/edit/element_refs.h"
#include "model/edit/element_transform.h"
#include "model/paths/cubic_path.h"
#include "model/paths/kept_contour_points.h"
#include "model/paths/path_bounds.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"

namespace app::tools {
namespace {

// The command's undo record of the outline: the points the transform changed, exchanged with
// the character's contours on every do, undo and redo.
class OutlinePointsExchange final : public undo::DictExchange {
 public:
  KeptContourPoints points;

  void Exchange(ObjRef character) override {
    points.Exchange(TagObjectIfKnown(character, kTagPath));
  }
  void StoreInto(ObjRef copy) const override { points.StoreInto(TagObjectIfKnown(copy, kTagPath)); }
  std::unique_ptr<undo::DictExchange> Clone() const override {
    return std::make_unique<OutlinePointsExchange>(*this);
  }

  // A command over many glyphs makes and frees one record a glyph: freed records' blocks are
  // kept for the next ones.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
};

// At most this many freed records' blocks wait for the next records.
constexpr std::size_t kSpareExchangeBlocks = 1 << 14;

// Never destroyed, so that a record freed at exit still finds it.
std::vector<void*>& SpareExchangeBlocks() {
  static auto* const blocks = new std::vector<void*>;
  return *blocks;
}

void* OutlinePointsExchange::operator new(std::size_t size) {
  std::vector<void*>& spare = SpareExchangeBlocks();
  if (size != sizeof(OutlinePointsExchange) || spare.empty()) return ::operator new(size);
  void* const block = spare.back();
  spare.pop_back();
  return block;
}

void OutlinePointsExchange::operator delete(void* block, std::size_t size) {
  std::vector<void*>& spare = SpareExchangeBlocks();
  if (size != sizeof(OutlinePointsExchange) || spare.size() >= kSpareExchangeBlocks) {
    ::operator delete(block);
    return;
  }
  spare.push_back(block);
}

// Whether the character reads and puts its entries as the tag dictionary does, so that the
// command's exchange of its outline object would store nothing but the object.
bool KeepsPlainEntries(ObjRef character) {
  return IsKindOf(character, kClassTagDict) &&
         KeepsMethodsOf(ClassOf(character), kClassTagDict, kMsgTagDictKnown, kMsgTagDictGetAny,
                        kMsgTagDictPutAny);
}

// The type a typed read leaves as it was when the tag is missing.
constexpr uint16_t kNoEntry = 0xFFFF;

// The character's outline when it is stored as a plain object entry (what the command's put
// would store again), else none.
ObjRef PlainOutline(ObjRef character) {
  uint16_t type = kNoEntry;
  const auto outline = static_cast<ObjRef>(TagDictGetTyped(character, kTagPath, kTagAny, &type));
  return type == kTagObject ? outline : kNullObject;
}

// Whether a character that keeps plain entries holds the tag: its Known is the tag
// dictionary's, a search of its entries, made here without the send.
bool HoldsTag(ObjRef character, uint16_t tag) {
  int32_t at = 0;
  return TagDictFind(character, tag, &at);
}

// The object a character that keeps plain entries holds under the tag (none for a number), and
// into `held` whether the tag is there at all: one search for what Known and the object read
// would each search for.
ObjRef HeldObject(ObjRef character, uint16_t tag, bool* held) {
  uint16_t type = kNoEntry;
  const auto object = static_cast<ObjRef>(TagDictGetTyped(character, tag, kTagObject, &type));
  *held = type != kNoEntry;
  return *held ? object : kNullObject;
}

}  // namespace

bool TransformWholeOutlineInPlace(ObjRef command, const TransformSettings& settings) {
  if (!undo::EDictCopyPending(command) || undo::DictCommandCount(command) != 0) return false;
  const ObjRef character = undo::EDictSubject(command);
  if (!KeepsPlainEntries(character) || HoldsTag(character, kTagBits)) return false;
  const ObjRef outline = PlainOutline(character);
  if (outline == kNullObject) return false;
  const FixedPoint centre = CenterPoint(settings.centre, character, true);
  TransformRecord matrix, scaling;
  TransformBuildMatrix(settings, centre, matrix, scaling, character, true);
  if (TransformIsPlanarIdentity(matrix.xf)) return true;
  if (XformIs3D(matrix.xf) || !TransformIsPlanarIdentity(scaling.xf)) return false;
  // The transform's look at the contours serves the hints' and the edit area's checks.
  CubicPointsSeen seen;
  seen.with_box = true;
  if (ContoursSeenBy(&seen) != &seen || !seen.with_box) return false;
  auto exchange = std::make_unique<OutlinePointsExchange>();
  KeptContourPoints& points = exchange->points;
  if (!points.Keep(outline)) return false;
  // The kept copy of the points is transformed, the character's own are left as they are.
  points.TransformAndRefresh(matrix.xf, &seen);
  bool has_hints = false;
  const ObjRef hints = HeldObject(character, kTagHints, &has_hints);
  const bool hints_follow = HintsFollowOutline(outline, true, seen, hints != kNullObject);
  const Fixed limit = 8 * GetFontUnitsPerEm();
  bool within = PointsBoxWithin(seen.box, limit);
  if (!within) {
    // Only the transformed curves can tell: they are measured in place and put back.
    points.Exchange(outline);
    WithCleanupOnFailure([&] { within = PathBoundsWithin(outline, limit, &seen.box); },
                         [&] { points.Exchange(outline); });
    points.Exchange(outline);
  }
  ObjRef moved_hints = kNullObject;
  if (within && hints != kNullObject) {
    moved_hints = static_cast<ObjRef>(Send(hints, kMsgClone));
    if (hints_follow && RespondsTo(moved_hints, kMsgTransform)) {
      WithCleanupOnFailure([&] { Send(moved_hints, kMsgTransform, &matrix.xf); },
                           [&] { SendFree(moved_hints); });
    }
  }
  undo::TDCExchange(command, character, kTagPath, std::move(exchange));
  undo::TDCDictChanged(command, character, kTagPath);
  if (!within) Failure(kErrOutsideEditArea, 0);
  if (has_hints) {
    undo::TDCPutObj(command, character, kTagHints, 0, moved_hints);
    undo::TDCDictChanged(command, character, kTagHints);
  }
  return true;
}

}  // namespace app::tools
