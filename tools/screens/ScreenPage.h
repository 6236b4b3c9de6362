// A page's windows over a recording of ten seconds, for the cases that show
// pages (PageScreens.cpp, ViewScreens.cpp).
#pragma once

class CDataItem;
class CLabPage;

struct TScreenColumns {
  CDataItem* time;
  CDataItem* sensors[3];
};

// The recording: time, force, speed and pressure in a new screen group.
TScreenColumns Recording();
// `meters`, `grids` and `charts` windows of the recording on `page` (made).
void FillScreenPage(CLabPage* page, int meters, int grids, int charts);
