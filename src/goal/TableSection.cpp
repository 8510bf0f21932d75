/*
 * Writes and reads the project file's table section. WriteTableSection writes the fields in
 * exactly the order ReadTable expects them. Reading checks the marker, the built flag, the input
 * count and every name length before storing anything. It then checks the names together and
 * bounds the row count by GoalTable::kMaxValues before the values arrive in blocks. It finally
 * checks the whole table with GoalTable::Problem. ReadTableSection wraps this so that any failure,
 * thrown or returned, leaves an empty table and `built` unchanged.
 */
#include "goal/TableSection.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "common/BinaryIO.h"
#include "common/Log.h"

namespace {

constexpr std::uint8_t kMarker = 0x87;
/// Values read at a time, as many as the doubles of a block of grid points.
constexpr std::uint32_t kBlock = 125000;

bool Damaged(const std::string& reason) {
  LogError(Format(Tr("The table in the project file is damaged: %s").c_str(), reason.c_str()));
  return false;
}

bool PutText(std::ostream& out, const std::string& text) {
  bin::Put(out, static_cast<std::int32_t>(text.size()));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

// Appends `count` values, a block at a time: the column grows only by what
// the file has delivered.
bool GetValues(std::istream& in, std::uint32_t count, std::vector<double>& values) {
  std::vector<unsigned char> bytes;
  for (std::uint32_t done = 0; done < count;) {
    // The last block takes only what remains: 300000 values are read as 125000, 125000 and 50000.
    const std::uint32_t block = std::min(kBlock, count - done);
    bytes.resize(static_cast<size_t>(block) * sizeof(double));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
      // Only a short read at the end of the stream is logged here; other stream failures return
      // false without a message.
      if (in.eof()) LogError(Tr("End of file"));
      return false;
    }
    for (std::uint32_t i = 0; i < block; ++i) values.push_back(bin::Decode<double>(&bytes[i * sizeof(double)]));
    done += block;
  }
  return true;
}

bool ReadTable(std::istream& in, GoalTable& table, bool& built) {
  if (!bin::ReadMarker(in, kMarker, "Wrong Table marker")) return false;
  std::uint8_t flag = 0;
  std::int32_t n = 0;
  if (!bin::Get(in, flag)) return false;
  // The flag is one byte that must be 0 or 1; it becomes `built` only once the whole section has
  // been read successfully.
  if (flag > 1) return Damaged(Format(Tr("The built flag %d is neither 0 nor 1").c_str(), flag));
  if (!bin::Get(in, n)) return false;
  if (n < 2 || n > static_cast<std::int32_t>(VariableTable::kMaxVariables))
    return Damaged(Format(Tr("The number of input columns %d is out of range (2 to %d)").c_str(), n,
                          static_cast<int>(VariableTable::kMaxVariables)));
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t length = 0;
    if (!bin::Get(in, length)) return false;
    if (length < 1 || length > static_cast<std::int32_t>(VariableTable::kMaxNameLength))
      return Damaged(Format(Tr("The length %d of name %d is out of range (1 to %d)").c_str(), length, i + 1,
                            static_cast<int>(VariableTable::kMaxNameLength)));
    std::string name;
    if (!bin::GetBytes(in, length, name)) return false;
    table.names.push_back(std::move(name));
  }
  // The names are checked together only after all of them are read, so duplicates and invalid
  // variable names are caught as one problem.
  const std::string namesProblem = VariableTable::NamesProblem(table.names);
  if (!namesProblem.empty()) return Damaged(namesProblem);
  std::uint32_t rows = 0;
  if (!bin::Get(in, rows)) return false;
  // No more rows than GoalTable::kMaxValues values of n inputs and y.
  const long long maxRows = GoalTable::kMaxValues / (n + 1);
  if (rows < 2 || rows > maxRows)
    return Damaged(Format(Tr("The number of rows %u is out of range (2 to %lld)").c_str(), rows, maxRows));
  table.columns.resize(static_cast<size_t>(n));
  for (std::vector<double>& column : table.columns)
    if (!GetValues(in, rows, column)) return false;
  if (!GetValues(in, rows, table.y)) return false;
  std::int32_t length = 0;
  if (!bin::Get(in, length)) return false;
  if (length < 0) return Damaged(Format(Tr("The length %d of the output name is negative").c_str(), length));
  if (!bin::GetBytes(in, length, table.yName)) return false;
  // What the counts do not show: values that are not finite numbers.
  const std::string problem = table.Problem();
  if (!problem.empty()) return Damaged(problem);
  // `built` is assigned only here, so every failure leaves the caller's value as it was.
  built = flag == 1;
  return true;
}

}  // namespace

bool WriteTableSection(std::ostream& out, const GoalDefinition& goal) {
  const GoalTable& table = goal.Table();
  bin::Put(out, kMarker);
  bin::PutFlag(out, goal.goalBuilt);
  // The row count written is table.Rows(), followed by each input column in full and then y,
  // matching the column-after-column order ReadTable expects.
  bin::Put(out, static_cast<std::int32_t>(table.names.size()));
  for (const std::string& name : table.names) PutText(out, name);
  bin::Put(out, static_cast<std::uint32_t>(table.Rows()));
  for (const std::vector<double>& column : table.columns)
    for (double v : column) bin::Put(out, v);
  for (double v : table.y) bin::Put(out, v);
  // Stream error flags stay set once raised, so this final check also covers every earlier Put.
  return PutText(out, table.yName);
}

bool ReadTableSection(std::istream& in, GoalTable& table, bool& built) {
  // The table is emptied first so that ReadTable appends names and values to empty vectors.
  table = GoalTable();
  bool ok;
  // Exceptions such as a failed allocation or a stream set to throw are logged and treated as a
  // failed read.
  try {
    ok = ReadTable(in, table, built);
  } catch (const std::exception& e) {
    LogError(e.what());
    ok = false;
  }
  if (!ok) table = GoalTable();
  return ok;
}
