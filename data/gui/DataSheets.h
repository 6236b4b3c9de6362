// The modal property windows of the data model: a column's property
// sheet, the new-column sheet and a group's properties dialog. The data
// model itself has no windows; its callers in windows open these.
#pragma once
#include "platform/afx/WinTypes.h"

class CDataGroup;
class CDataItem;
class wxWindow;

// The column's sheet (title string 633 with the symbol; group change not
// allowed). TRUE when the user accepted it.
BOOL ShowItemProperties(CDataItem* item, wxWindow* parent);
// A new number column for the group (null: the live group), defined in the
// sheet titled string 417 and added to the group it ends up in on OK
// (TRUE); deleted on Cancel (FALSE).
BOOL NewItemDialog(CDataGroup* group, wxWindow* parent);
// The group's properties dialog (228), modal. TRUE on OK.
BOOL ShowGroupProperties(CDataGroup* group, wxWindow* parent);
