// What a list table asks of the object that supplies its cells: the number of rows, a cell's
// text (or its colour or placeholder, by query code), and edits of a cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace licence {

// The query of a cell: code 5 asks for the text colour, 6 for the placeholder of an empty
// cell, any other code for the cell's text (the code is then set to 0).
struct CellQuery {
  std::int32_t code = 0;
  std::array<float, 4> colour{};     // red, green, blue, alpha
  std::optional<std::string> text;   // none for an empty cell
};
inline constexpr std::int32_t kQueryColour = 5, kQueryPlaceholder = 6;

struct CellEdit {
  bool cancelled = false;
  std::optional<std::string> text;  // none for empty
};

class TableDataSource {
 public:
  virtual ~TableDataSource() = default;
  virtual std::int32_t rowCount() const = 0;
  virtual bool getCell(std::int32_t row, std::int32_t column, CellQuery& query) = 0;
  virtual bool setCell(std::int32_t row, std::int32_t column, const CellEdit& edit) { return false; }
  virtual std::int32_t findRow(std::int32_t start, const std::string& text) const { return -1; }
};

}  // namespace licence
