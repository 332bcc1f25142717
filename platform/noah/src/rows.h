#pragma once
// Row access shared by the store's administration and the object model.
#include "noah/store.h"
#include "sqlite.h"

namespace zam::noah::detail {

// The action columns that actionFromRow reads, in its order.
extern const char* const kActionColumnList;
// The arrays go into storage from `pool` when given.
ActionRecord actionFromRow(const Statement& st, int first, ArrayPool* pool = nullptr);
// A client's birth date from its column: NULL is none, and so is day 0 when `dayZeroIsNone`.
std::optional<Date> birthDateFromRow(const Statement& st, int column, bool dayZeroIsNone);
// Inserts an action as the next of its session and gives its number.
std::int32_t insertAction(Database& db, std::int64_t sessionRowId, const ActionRecord& a, std::int64_t* rowId);

} // namespace zam::noah::detail
