#include "app/tools/transform_steps.h"

#include <cstring>

#include "app/tools/tool_framework.h"
#include "app/tools/transform_in_place.h"
#include "app/undo/dict_commands.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/element_refs.h"
#include "model/edit/element_transform.h"
#include "model/edit/selection_info.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_bounds.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::tools {
namespace {

constexpr size_t kStepsOffset = 2, kStepSize = 60;
constexpr Fixed kHundred = 100 * kFixedOne;

// The 16.16 fields of a step in their order from offset 4.
Fixed TransformStep::*const kFixedFields[] = {
    &TransformStep::move_x,      &TransformStep::move_y,          &TransformStep::move_depth,
    &TransformStep::rotate,      &TransformStep::scale_x,         &TransformStep::scale_y,
    &TransformStep::scale_uniform, &TransformStep::skew_horizontal, &TransformStep::skew_vertical,
    &TransformStep::xy,          &TransformStep::xz,              &TransformStep::yz,
    &TransformStep::distance,
};

template <typename T>
T Load(std::span<const uint8_t> block, size_t offset) {
  T value{};
  if (offset + sizeof value <= block.size()) std::memcpy(&value, block.data() + offset, sizeof value);
  return value;
}

template <typename T>
void Store(std::span<uint8_t> block, size_t offset, T value) {
  if (offset + sizeof value <= block.size()) std::memcpy(block.data() + offset, &value, sizeof value);
}

// `TransformAboutCenter`: T(−c), m, T(c) into `out` (three-dimensional when m is).
bool Is3D(const TransformRecord& t) { return t.xf.kind != 0; }

void AboutCentre(const TransformRecord& m, FixedPoint c, TransformRecord& out) {
  XformSetTranslate(out.xf, c.x, c.y);
  if (Is3D(m)) TransformMake3DInPlace(out);  // a product into a flat record would come out flat
  XformConcat(m.xf, out.xf);
  XformRecord to_origin;
  XformSetTranslate(to_origin, -c.x, -c.y);
  XformConcat(to_origin, out.xf);
}

double Degrees(Fixed angle) { return static_cast<double>(angle) / kFixedOne; }

// The matrix of one step; false for a step that changes nothing (Do nothing, the separator).
bool StepMatrix(const TransformStep& step, int row, TransformRecord& m) {
  switch (step.action) {
    case kTransformFlip:
      if (step.flip == TransformFlipHorizontalItem(row)) XformSetScale(m.xf, -kFixedOne, kFixedOne);
      else XformSetScale(m.xf, kFixedOne, -kFixedOne);
      return true;
    case kTransformMove:
      if (step.move_depth == 0) {
        XformSetTranslate(m.xf, InternalToFontUnits(step.move_x), InternalToFontUnits(step.move_y));
      } else {
        const double v[3] = {InternalToFontUnitsReal(step.move_x), InternalToFontUnitsReal(step.move_y),
                             InternalToFontUnitsReal(step.move_depth)};
        Matrix4SetTranslate(m.m4, v);
      }
      return true;
    case kTransformRotate:
      XformSetRotate(m.xf, step.rotate);
      return true;
    case kTransformScale:
      XformSetScale(m.xf, FixedDivide(step.scale_x, kHundred), FixedDivide(step.scale_y, kHundred));
      return true;
    case kTransformScaleUniformly:
      XformSetScale(m.xf, FixedDivide(step.scale_uniform, kHundred), FixedDivide(step.scale_uniform, kHundred));
      return true;
    case kTransformSkew:
      XformSetSkew(m.xf, FixedTanDeg(-step.skew_horizontal), FixedTanDeg(step.skew_vertical));
      return true;
    case kTransformPerspective:
      Matrix4SetPerspective(m.m4, static_cast<double>(step.distance) / kFixedOne);
      return true;
    case kTransformRotate3D:
      Matrix4SetRotateXYZ(m.m4, Degrees(step.xy), Degrees(step.xz), Degrees(step.yz));
      return true;
    default:
      return false;
  }
}

}  // namespace

TransformSettings ReadTransformSettings(std::span<const uint8_t> block) {
  TransformSettings s;
  s.centre = Load<uint16_t>(block, 0);
  for (int i = 0; i < kTransformSteps; ++i) {
    const size_t at = kStepsOffset + kStepSize * i;
    TransformStep& step = s.steps[i];
    step.action = Load<uint16_t>(block, at);
    step.flip = Load<uint16_t>(block, at + 2);
    for (size_t f = 0; f < std::size(kFixedFields); ++f) step.*kFixedFields[f] = Load<Fixed>(block, at + 4 + 4 * f);
    step.perspective_centre = Load<uint16_t>(block, at + 56);
  }
  return s;
}

void WriteTransformSettings(const TransformSettings& s, std::span<uint8_t> block) {
  Store<uint16_t>(block, 0, s.centre);
  for (int i = 0; i < kTransformSteps; ++i) {
    const size_t at = kStepsOffset + kStepSize * i;
    const TransformStep& step = s.steps[i];
    Store<uint16_t>(block, at, step.action);
    Store<uint16_t>(block, at + 2, step.flip);
    for (size_t f = 0; f < std::size(kFixedFields); ++f) Store<Fixed>(block, at + 4 + 4 * f, step.*kFixedFields[f]);
    Store<uint16_t>(block, at + 56, step.perspective_centre);
    Store<uint16_t>(block, at + 58, 0);
  }
}

TransformSettings DefaultTransformSettings() {
  TransformSettings s;
  s.centre = kCentreOfSelection;
  for (int i = 0; i < kTransformSteps; ++i) {
    TransformStep& step = s.steps[i];
    step = TransformStep{};
    step.action = i == 0 ? kTransformFlip : kTransformNothing;
    step.flip = static_cast<uint16_t>(TransformFlipHorizontalItem(i));
    step.rotate = 90 * kFixedOne;
    step.scale_x = step.scale_y = step.scale_uniform = kHundred;
    step.skew_horizontal = -12 * kFixedOne;
    step.yz = 45 * kFixedOne;
    step.distance = GetFontUnitsPerEm();
    step.perspective_centre = kCentreOfSelection;
  }
  return s;
}

void TransformSettingsDefaults(std::span<uint8_t> block) { WriteTransformSettings(DefaultTransformSettings(), block); }

FixedPoint CenterPoint(uint16_t mode, ObjRef character, bool whole_glyph) {
  FixedPoint p{0, 0};
  switch (mode) {
    case kCentreBasepoint:
      if (character != kNullObject) TagDictGetPoint(character, kTagBasePoint, p);
      break;
    case kCentreOfSelection: {
      if (character == kNullObject) break;
      Rect box = kEmptyRect;
      if (!whole_glyph) {
        SelectionInfo info;
        SelectionGetInfo(character, &info, kCountEverything);
        box = info.all;
      } else if (const ObjRef path = TagObject(character, kTagPath)) {
        PathGetBBox(path, box);
      }
      if (box.left <= box.right && box.bottom <= box.top) RectCenter(box, p);
      break;
    }
    case kCentreLastClick:
      p = LastClickPoint();
      break;
    default:
      break;
  }
  return p;
}

void TransformBuildMatrix(const TransformSettings& settings, FixedPoint centre, TransformRecord& out,
                          TransformRecord& scaling, ObjRef character, bool whole_glyph,
                          PerspectiveCentre perspective_centre) {
  out.xf = IdentityXform;  // flat until a step is not
  scaling.xf = IdentityXform;
  // Each step is put in front of what the later steps made, so the First applies first.
  for (int row = kTransformSteps - 1; row >= 0; --row) {
    const TransformStep& step = settings.steps[row];
    TransformRecord m;
    if (!StepMatrix(step, row, m)) continue;
    const FixedPoint c = step.action == kTransformPerspective
                             ? perspective_centre(step.perspective_centre, character, whole_glyph)
                             : centre;
    TransformRecord about;
    AboutCentre(m, c, about);
    if (step.action == kTransformScale || step.action == kTransformScaleUniformly) XformConcat(about.xf, scaling.xf);
    if (Is3D(about)) TransformMake3DInPlace(out);
    XformConcat(about.xf, out.xf);
  }
}

void TransformGlyph(ObjRef command, const TransformSettings& settings, bool whole_glyph) {
  if (whole_glyph && TransformWholeOutlineInPlace(command, settings)) return;
  // The command reads and writes its working copy of the glyph; the copy is transformed in
  // place and its entries are stored again through the command.
  const ObjRef copy = app::undo::EDictWorkingCopy(command);
  if (copy == kNullObject) return;
  const FixedPoint centre = CenterPoint(settings.centre, copy, whole_glyph);
  TransformRecord matrix, scaling;
  TransformBuildMatrix(settings, centre, matrix, scaling, copy, whole_glyph);
  if (TransformIsPlanarIdentity(matrix.xf)) return;
  const int32_t kind = whole_glyph ? OutlineAndBitsKind() : kElementSelection;
  const uint32_t code = whole_glyph ? kCodeWholeOutline : 0;
  // A whole outline of cubic contours is looked over as it is transformed: the box of its
  // points serves the edit area's check.
  CubicPointsSeen seen;
  seen.with_box = true;
  CharTransformElements(copy, kind, code, matrix.xf, &seen);
  // The copy was transformed in place: its entries are stored again through the command,
  // so that the command records the change.
  app::undo::EDictRestoreEntry(command, kTagPath);
  const ObjRef path = TagObjectIfKnown(copy, kTagPath);
  const Rect* points = path == seen.outline && seen.with_box ? &seen.box : nullptr;
  if (path != kNullObject && !PathBoundsWithin(path, 8 * GetFontUnitsPerEm(), points))
    Failure(kErrOutsideEditArea, 0);
  app::undo::EDictRestoreEntry(command, kTagHints);
  app::undo::EDictRestoreEntry(command, kTagBits);
  if (whole_glyph && !TransformIsPlanarIdentity(scaling.xf) &&
      TagDictTransformValue(copy, kTagWidth, scaling.xf, true)) {
    Send(command, kMsgTagDictPutMReal, int32_t(kTagWidth), int32_t(0), TagReal(copy, kTagWidth));
    Send(command, kMsgTagDictChanged, int32_t(kTagWidth));
  }
}

}  // namespace app::tools
