#include "app/licence/epar_editor_form.h"

#include <algorithm>

#include "app/licence/epar_entries.h"

namespace licence {

namespace {

UnitValue ReadUnit(const epar::Document& document, const UnitRow& row) {
  const std::uint32_t count = GetEparEntry(document, kUnitsId, row.unit).value2;
  if (count == 0) return {kUnitNotApplicable, 1};
  if (count == kUnlimited) return {kUnitUnlimited, 1};
  return {kUnitLimited, count};
}

EmbeddingValue ReadEmbedding(const epar::Document& document, const EmbeddingRow& row) {
  const EparEntry entry = GetEparEntry(document, row.id, 0);
  EmbeddingValue value;
  value.on = entry.found && entry.value1 != 0;
  switch (entry.value1) {
    case 5: case 8: case 9: value.choice = 4; break;
    case kEmbedEditable: value.choice = 3; break;
    case kEmbedInstallable: value.choice = 2; break;
    default: value.choice = 1; break;
  }
  return value;
}

MeterValue ReadMeter(const epar::Document& document) {
  MeterValue meter;
  const EparEntry uses = GetEparEntry(document, kMeterId, kMeterUse);
  const EparEntry downloads = GetEparEntry(document, kMeterId, kMeterDownload);
  const EparEntry hours = GetEparEntry(document, kMeterId, kMeterHour);
  const EparEntry days = GetEparEntry(document, kMeterId, kMeterDay);
  const EparEntry years = GetEparEntry(document, kMeterId, kMeterYear);
  meter.usesOn = uses.found;
  meter.uses = uses.value2;
  meter.downloadsOn = downloads.found;
  meter.downloads = downloads.value2;
  meter.timeOn = hours.found || days.found || years.found;
  if (days.value2 != 0) {
    meter.timeUnit = kDays, meter.time = days.value2;
  } else if (years.value2 != 0) {
    meter.timeUnit = kYears, meter.time = years.value2;
  } else {
    meter.timeUnit = kHours, meter.time = hours.value2;
  }
  return meter;
}

std::int16_t ReadPermission(const epar::Document& document, const ListPane& pane) {
  const epar::SmartPtr<epar::Section> first = document.section(pane.id, 0);
  if (!first) return kPermissionNotApplicable;
  if (HasCheckBox(pane)) return kPermissionAllowed;
  switch (first->value1()) {
    case kValueNone: return kPermissionNone;
    case kValueAll: return kPermissionAll;
    case kValueDisallowed: return kPermissionDisallowed;
    default: return kPermissionAllowed;
  }
}

void WriteUnits(const EditorForm& form, epar::Document& document) {
  for (std::size_t i = 0; i < kUnitRows.size(); ++i) {
    const std::uint16_t unit = kUnitRows[i].unit;
    switch (form.units[i].choice) {
      case kUnitLimited: SetEparEntry(document, kUnitsId, unit, form.units[i].count); break;
      case kUnitUnlimited: SetEparEntry(document, kUnitsId, unit, kUnlimited); break;
      default: RemoveEparEntry(document, kUnitsId, unit); break;
    }
  }
}

void WriteMeter(const MeterValue& meter, epar::Document& document) {
  const auto limit = [&](bool on, std::uint16_t kind, std::uint32_t count) {
    if (on) {
      SetEparEntry(document, kMeterId, kind, count);
    } else {
      RemoveEparEntry(document, kMeterId, kind);
    }
  };
  limit(meter.usesOn, kMeterUse, meter.uses);
  limit(meter.downloadsOn, kMeterDownload, meter.downloads);
  for (std::uint16_t kind : {kMeterHour, kMeterDay, kMeterYear}) RemoveEparEntry(document, kMeterId, kind);
  if (!meter.timeOn) return;
  const std::uint16_t kind = meter.timeUnit == kDays ? kMeterDay : meter.timeUnit == kYears ? kMeterYear : kMeterHour;
  SetEparEntry(document, kMeterId, kind, meter.time);
}

void WriteEmbeddings(const EditorForm& form, epar::Document& document) {
  for (std::size_t i = 0; i < kEmbeddingRows.size(); ++i) {
    const EmbeddingRow& row = kEmbeddingRows[i];
    const EmbeddingValue& value = form.embeddings[i];
    if (!value.on) {
      RemoveEparEntry(document, row.id, 0);
      continue;
    }
    const std::uint16_t byEntry[] = {kValueNone, kEmbedInstallable, kEmbedEditable, row.fourth};
    SetEparEntry(document, row.id, byEntry[std::clamp<int>(value.choice, 1, 4) - 1], 0);
  }
  for (std::size_t i = 0; i < kLinkPopups.size(); ++i) {
    const LinkPopup& popup = kLinkPopups[i];
    if (form.linkOn) {
      // Each entry stores its own number, so that every choice reopens as itself.
      SetEparEntry(document, kLinkId, popup.kind, std::uint32_t(std::clamp<int>(form.link[i], 1, popup.entries)));
    } else {
      RemoveEparEntry(document, kLinkId, popup.kind);
    }
  }
}

void WriteListPanes(const EditorForm& form, const ListSources& sources, epar::Document& document) {
  for (std::size_t i = 0; i < kListPanes.size(); ++i) {
    const ListPane& pane = kListPanes[i];
    const std::int16_t permission = form.permissions[i];
    if (ListPaneInUse(permission) && sources[i] != nullptr) {
      sources[i]->setAllowed(permission == kPermissionAllowed);
      sources[i]->commit(document);
      continue;
    }
    document.removeSections(pane.id);
    if (permission == kPermissionNone) SetEparEntry(document, pane.id, kValueNone, 0);
    if (permission == kPermissionAll) SetEparEntry(document, pane.id, kValueAll, 0);
  }
}

}  // namespace

EditorForm ReadEditorForm(const epar::Document& document) {
  EditorForm form;
  for (std::size_t i = 0; i < kUnitRows.size(); ++i) form.units[i] = ReadUnit(document, kUnitRows[i]);
  for (std::size_t i = 0; i < kEmbeddingRows.size(); ++i) form.embeddings[i] = ReadEmbedding(document, kEmbeddingRows[i]);
  for (std::size_t i = 0; i < kLinkPopups.size(); ++i) {
    const std::uint32_t value2 = GetEparEntry(document, kLinkId, kLinkPopups[i].kind).value2;
    form.linkOn = form.linkOn || value2 != 0;
    form.link[i] = value2 >= 1 && value2 <= std::uint32_t(kLinkPopups[i].entries) ? std::int16_t(value2) : 1;
  }
  form.meter = ReadMeter(document);
  for (std::size_t i = 0; i < kListPanes.size(); ++i) form.permissions[i] = ReadPermission(document, kListPanes[i]);
  for (std::size_t i = 0; i < kUrlFields.size(); ++i) form.urls[i] = GetEparEntry(document, kUrlFields[i].id, 0).text;
  return form;
}

void WriteEditorForm(const EditorForm& form, const ListSources& sources, epar::Document& document) {
  for (std::size_t i = 0; i < kUrlFields.size(); ++i) {
    if (form.urls[i].empty()) {
      RemoveEparEntry(document, kUrlFields[i].id, 0);
    } else {
      SetEparEntry(document, kUrlFields[i].id, 0, 0, form.urls[i]);
    }
  }
  WriteUnits(form, document);
  WriteMeter(form.meter, document);
  WriteEmbeddings(form, document);
  WriteListPanes(form, sources, document);
}

}  // namespace licence
