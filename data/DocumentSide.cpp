/*
 * Holds one global provider pointer and forwards to it, testing for null on each call so the data
 * model also works without an application.
 */
#include "data/DocumentSide.h"

namespace {
IDocumentSide* g_pDocumentSide = nullptr;
}

void SetDocumentSide(IDocumentSide* provider) { g_pDocumentSide = provider; }

// May return null; callers must check.
IDocumentSide* GetDocumentSide() { return g_pDocumentSide; }

void NotifyColumnAdded(CDataItem* item, INT_PTR hint) {
  if (g_pDocumentSide != nullptr) g_pDocumentSide->OnColumnAdded(item, hint);
}

int GetCurRecordRow() { return g_pDocumentSide != nullptr ? g_pDocumentSide->GetCurRecord() : 0; }

// Without a provider the row is dropped, and GetCurRecordRow still answers 0.
void SetCurRecordRow(int row) {
  if (g_pDocumentSide != nullptr) g_pDocumentSide->SetCurRecord(row);
}

int GetAppRunState() { return g_pDocumentSide != nullptr ? g_pDocumentSide->GetRunState() : RUN_IDLE; }

BOOL IsAppRecording() { return g_pDocumentSide != nullptr && g_pDocumentSide->IsRecording(); }
