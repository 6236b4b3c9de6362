/*
 * Turns the state of the document, a column or a group into plain results (string ids, ready
 * texts, menu entries) for a caller to show. Deleting is only decided here: the returned step says
 * refuse or ask, and the caller acts on it. RenameGroup alone changes data. The functions share no
 * state and need no order of calls.
 */
#include "data/DataManagerRules.h"

#include <ctime>

#include "base/StringIds.h"
#include "base/StringTable.h"
#include "data/DataGroup.h"
#include "data/DataItem.h"
#include "data/DocumentSide.h"
#include "platform/afx/Format.h"

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Text of blanks alone becomes empty, which RenameGroup then refuses.
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t");
  // For "  ab" plus a tab, first is 2 and last is 3, so two characters are kept.
  return text.substr(first, last - first + 1);
}

}  // namespace

bool IsDataEditable() {
  const IDocumentSide* side = GetDocumentSide();
  // Without a document side nothing counts as editable.
  return side != nullptr && side->IsDataEditable();
}

TDeleteStep DeleteColumnStep(const CDataItem& column) {
  TDeleteStep step;
  if (column.GetType() == DT_SENSOR) {
    step.stringId = IDS_DELETE_SENSOR_COLUMN;
  } else if (column.GetType() == DT_TIME) {
    step.stringId = IDS_DELETE_TIME_COLUMN;
  } else {
    step.stringId = IDS_DELETE_COLUMN_ASK;
    step.ask = true;
    const std::string group = column.GetGroup() != nullptr ? column.GetGroup()->GetName() : "";
    step.message = FormatString(LoadStr(IDS_DELETE_COLUMN_ASK).c_str(), group.c_str(),
                                column.GetSymbol().c_str());
    // Returns here because the message is already formatted; the shared ending below would replace
    // it with the raw string. The refusals use that ending and keep ask at false.
    return step;
  }
  step.message = LoadStr(step.stringId);
  return step;
}

TDeleteStep DeleteGroupStep(const CDataGroup& group) {
  TDeleteStep step;
  if (group.IsLiveGroup()) {
    step.stringId = IDS_DELETE_LIVE_GROUP;
    step.message = LoadStr(step.stringId);
    return step;
  }
  step.stringId = IDS_DELETE_GROUP_ASK;
  step.ask = true;
  step.message = FormatString(LoadStr(IDS_DELETE_GROUP_ASK).c_str(), group.GetName().c_str());
  return step;
}

std::vector<TDataMenuItem> DataGroupMenu(int language, bool editable, bool liveGroupWithChildren) {
  const bool en = language == LANGUAGE_ENGLISH;
  std::vector<TDataMenuItem> items = {
      {ID_DATAGROUP_SAVE, en ? "&Save collected data" : "保存采集数据(&S)", editable},
      {ID_DATAGROUP_NEW_COLUMN, en ? "&New column" : "新增数据列(&S)", editable},
      {ID_DATAGROUP_DELETE, en ? "Delete data group" : "删除数据组", editable},
      {0, "", true},
      {ID_DATAGROUP_PROPERTIES, en ? "Data group &properties..." : "数据组属性(&P)...", true},
  };
  // Erases by position, so saving and new column must stay the first two entries; other nodes then
  // start with delete.
  if (!liveGroupWithChildren) items.erase(items.begin(), items.begin() + 2);
  return items;
}

std::string FormatGroupCreated(std::int64_t utcSeconds, bool english) {
  const std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  // A time that cannot be converted gives an empty text.
  if (localtime_r(&t, &local) == nullptr) return std::string();
  char buffer[128];
  // Month names in English whatever the program's locale (LC_TIME stays "C").
  const std::size_t n =
      std::strftime(buffer, sizeof buffer, english ? "%H:%M:%S %B %d, %Y" : "%Y-%m-%d  %H:%M:%S", &local);
  return std::string(buffer, n);
}

TGroupRename RenameGroup(CDataGroup& group, const std::string& typed) {
  TGroupRename result;
  result.name = Trim(typed);
  if (result.name.empty()) {
    result.stringId = IDS_NAME_EMPTY;
    return result;
  }
  // An unchanged name counts as success (stringId 0) without reaching SetName.
  if (result.name == group.GetName()) return result;
  if (!group.SetName(result.name)) result.stringId = IDS_GROUP_NAME_TAKEN;
  return result;
}
