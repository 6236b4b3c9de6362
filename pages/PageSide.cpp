/*
 * Passes the windows' questions and commands on to one installed provider, testing the shared
 * pointer at each call so that callers need no null check of their own.
 */
#include "pages/PageSide.h"

namespace {
IPageSide* g_pPageSide = nullptr;
}

void SetPageSide(IPageSide* provider) { g_pPageSide = provider; }

IPageSide* GetPageSide() { return g_pPageSide; }

BOOL IsAppIdle() { return g_pPageSide != nullptr ? g_pPageSide->IsIdle() : TRUE; }

BOOL IsAppDocUnlocked() { return g_pPageSide != nullptr && g_pPageSide->IsDocUnlocked(); }

void SetCurRecordFrom(int row, CLabWnd* sender) {
  if (g_pPageSide != nullptr) g_pPageSide->SetCurRecord(row, sender);
}

void RunAddColumnCommand() {
  if (g_pPageSide != nullptr) g_pPageSide->AddColumnCommand();
}
