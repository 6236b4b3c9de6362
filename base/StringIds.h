// Numbers of the strings the code loads, each named once. The texts are in
// resources/strings/ (zh_<area>.inc compiled in, en_<area>.txt loaded for
// English); every number named here is defined exactly once in each.
// Grouped by the area of the program that shows them.
#pragma once
#include "platform/afx/WinTypes.h"

// Application.
constexpr UINT IDS_SENSOR_FILE_MISSING = 167;    // the sensor-type file cannot be found
constexpr UINT IDS_SENSOR_FILE_DAMAGED = 9265;   // "%s" the sensor-type file, "%d" the damaged line
constexpr UINT IDS_SENSOR_FILE_UNUSABLE = 9266;  // "%s" the sensor-type file, which yields no usable type
constexpr UINT IDS_TIME = 168;                   // "时间": the time column's description
constexpr UINT IDS_ABSORBANCE = 169;             // "%s吸光度": the absorbance column's description
constexpr UINT IDS_REMOVE_SENSOR_SAVE = 170;     // question before a sensor goes: save the data first?
constexpr UINT IDS_COLLECTOR_LOST = 171;         // recording stopped: the collector was lost
constexpr UINT IDS_SENSOR_PLUGGED = 172;         // recording stopped: a sensor was plugged or unplugged
constexpr UINT IDS_WORK_WITH_HARDWARE = 173;     // offline command's text while offline
constexpr UINT IDS_WORK_WITHOUT_HARDWARE = 428;  // offline command's text while online
constexpr UINT IDS_HARDWARE_IN_USE = 429;        // another instance works with the hardware
constexpr UINT IDS_SENSOR_NOT_ADDED = 9050;      // after a refused history group: sensor %s not added
constexpr UINT IDS_SENSOR_NOT_REMOVED = 9051;    // after a refused history group: sensor %s not removed

// Unlock dialog, About box, small windows and widgets.
constexpr UINT IDS_UNLOCK_WITHOUT_PASSWORD = 606;  // question: enter without authentication
constexpr UINT IDS_WRONG_PASSWORD = 607;
constexpr UINT IDS_UNLOCK_CAPTION = 9000;        // "解锁"
constexpr UINT IDS_UNLOCK_PROMPT = 9001;         // "请输入解锁密码:"
constexpr UINT IDS_BUTTON_RETRY = 9002;
constexpr UINT IDS_BUTTON_OK = 9003;
constexpr UINT IDS_BUTTON_CANCEL = 9004;
constexpr UINT IDS_BUTTON_YES = 9170;            // the message boxes' buttons
constexpr UINT IDS_BUTTON_NO = 9171;
constexpr UINT IDS_ABOUT_CAPTION = 9005;         // "关于"
constexpr UINT IDS_ABOUT_COPY = 9006;            // "复制信息"
constexpr UINT IDS_ABOUT_DESCRIPTION = 9007;     // the product description at the top
constexpr UINT IDS_MENU_COPY = 9008;             // "复制(&C)\tCtrl+C"
constexpr UINT IDS_FILE_NAME = 9009;             // the file list's column titles
constexpr UINT IDS_FILE_SIZE = 9010;
constexpr UINT IDS_FILE_TYPE = 9011;
constexpr UINT IDS_FILE_MODIFIED = 9012;

// New-experiment dialog.
constexpr UINT IDS_TEMPLATE_SENSORS = 473;        // "使用传感器：\r\n" before the template's sensors
constexpr UINT IDS_TEMPLATE_SENSOR_LINE = 474;    // after a sensor's name
constexpr UINT IDS_TEMPLATE_NO_SENSOR = 475;      // the line when the template names none
constexpr UINT IDS_NEWEXP_CAPTION = 9920;         // "新实验"
constexpr UINT IDS_NEWEXP_AUTO_IDENTIFY = 9921;   // check box 1049
constexpr UINT IDS_NEWEXP_GUIDE_LINK = 9922;      // guide link 1153 "实验指导"
constexpr UINT IDS_NEWEXP_INFO_GROUP = 9923;      // the group box around the information text
// Start-up: the command line, the display, the run-mode dialog.
constexpr UINT IDS_CMDLINE_USAGE = 9900;         // the accepted form of the command line
constexpr UINT IDS_CMDLINE_UNKNOWN = 9901;       // "%s" is no argument the program takes
constexpr UINT IDS_CMDLINE_TOO_MANY = 9902;      // more than one file named
constexpr UINT IDS_CMDLINE_HELP = 9903;          // --help
constexpr UINT IDS_NO_DISPLAY = 9904;            // neither DISPLAY nor WAYLAND_DISPLAY
constexpr UINT IDS_DISPLAY_NOT_OPENED = 9905;    // the named display cannot be opened (%s)
constexpr UINT IDS_RUNMODE_TEXT = 9915;          // dialog 382's text
constexpr UINT IDS_RUNMODE_CLOSE = 9916;         // "关闭"

// The experiment's information dialog.
constexpr UINT IDS_PASSWORD_MISMATCH = 470;      // the two password entries differ
constexpr UINT IDS_FILEINFO_CAPTION = 9906;      // "实验属性"
constexpr UINT IDS_FILEINFO_NAME = 9907;         // the labels, in the dialog's order
constexpr UINT IDS_FILEINFO_EXPERIMENTER = 9908;
constexpr UINT IDS_FILEINFO_CLASS = 9909;
constexpr UINT IDS_FILEINFO_EQUIPMENT = 9910;
constexpr UINT IDS_FILEINFO_NEW_PASSWORD = 9911;
constexpr UINT IDS_FILEINFO_CONFIRM = 9912;
constexpr UINT IDS_FILEINFO_CHANGE_PASSWORD = 9913;  // the check box
constexpr UINT IDS_FILEINFO_FROM_LIST = 9914;    // the button that has no action
constexpr UINT IDS_TEXT_NOT_SAVABLE = 9917;      // typed characters the file cannot hold (%s)

// Data model: groups, columns, value types.
constexpr UINT IDS_GROUP_DATA_ITEM = 157;        // "数据列": a group's default column description
constexpr UINT IDS_DATA_ITEM = 402;              // "数据列": a new column's description
constexpr UINT IDS_COUNT = 176;                  // "计数": a counting photogate's column
constexpr UINT IDS_HISTORY_GROUP = 178;          // "历史%d": a history group's name
constexpr UINT IDS_LIVE_GROUP = 401;             // "当前": the live group's name
constexpr UINT IDS_TOO_MANY_GROUPS = 416;
constexpr UINT IDS_NEW_GROUP = 418;              // a new group's name
constexpr UINT IDS_TYPE_EXPR = 395;              // value-type names
constexpr UINT IDS_TYPE_NUMBER = 406;
constexpr UINT IDS_TYPE_TEXT = 407;
constexpr UINT IDS_TYPE_TIME = 408;
constexpr UINT IDS_TYPE_SENSOR = 409;

// Formulas and the formula parser.
constexpr UINT IDS_EXPR_EMPTY = 547;
constexpr UINT IDS_EXPR_BLANK = 548;
constexpr UINT IDS_BAD_EXPRESSION = 549;         // reason %s, error code %d
constexpr UINT IDS_EXPR_ARGUMENT = 551;          // "参数" ("Parameter") in the function menu
constexpr UINT IDS_DERIVATIVE_ALONE = 9100;
constexpr UINT IDS_FORMULA_CYCLE = 9101;

// Fits.
constexpr UINT IDS_FIT_UNSUITABLE = 403;
constexpr UINT IDS_FIT_NO_AUTO = 405;
constexpr UINT IDS_FIT_MODEL_FIRST = 516;        // model names 516 to 530, in table order
constexpr UINT IDS_FIT_MODEL_LAST = 530;

// Sensors and sampling.
constexpr UINT IDS_SENSOR_FILE = 146;            // the sensor-type file below the program folder
constexpr UINT IDS_BITMAP_FOLDER = 149;          // the sensor pictures below the program folder
constexpr UINT IDS_EXTRA_SENSOR = 151;           // start check: a plugged sensor not in the list
constexpr UINT IDS_MISSING_SENSOR = 152;         // start check: a listed sensor not plugged in
constexpr UINT IDS_TIMER_POINT_LIMIT = 153;      // fixed-frequency mode: over 40000 points
constexpr UINT IDS_TIMER_RATE_BAND = 158;        // fixed-frequency mode: rate outside a band
constexpr UINT IDS_PHOTOGATE_RATE_BAND = 161;
constexpr UINT IDS_TRIGGER_POINT_LIMIT = 162;
constexpr UINT IDS_TRIGGER_RATE_BAND = 163;
constexpr UINT IDS_TIME_DIFF_NEEDS_PAIRS = 165;  // time difference with every gate on its own
constexpr UINT IDS_WRONG_SENSOR = 183;           // the name of a code that is no sensor
constexpr UINT IDS_CONTACT_NEEDS_ONE_GATE = 188; // the contact sensor works with one photogate
constexpr UINT IDS_CANNOT_START = 390;           // "由于：\n%s \n不能开始采集实验数据！"
constexpr UINT IDS_TIME_DIFF = 392;              // "时间差": the photogate time-difference column
constexpr UINT IDS_TIMER2 = 393;                 // "计时2": the second timer column
constexpr UINT IDS_RANGE_FIXED = 625;            // a type's summary: one range
constexpr UINT IDS_RANGES_TWO = 626;
constexpr UINT IDS_RANGES_THREE = 627;
constexpr UINT IDS_DEFAULT_RATE = 628;
constexpr UINT IDS_TOO_MANY_SENSORS = 629;
constexpr UINT IDS_GRATING_ALONE = 630;
constexpr UINT IDS_CANNOT_COEXIST = 631;
constexpr UINT IDS_NO_CHANNEL = 632;
constexpr UINT IDS_UNKNOWN_SENSOR_TYPE = 9300;
constexpr UINT IDS_BUFFER_TOO_LONG = 9310;       // a high-speed recording the collector's buffer cannot hold
constexpr UINT IDS_TABLE_ROWS_CUT = 9311;         // a paste or an entry past the rows a column holds
constexpr UINT IDS_TABLE_TEXT_CUT = 9312;         // pasted texts longer than a cell takes
constexpr UINT IDS_ROW_LIMIT_REACHED = 9313;      // a recording ended at the row limit

// Display windows and the chart window.
constexpr UINT IDS_CHART_SETTINGS_FILE = 148;     // "\\resource\\settings\\chart.kcfg" after the program folder
constexpr UINT IDS_BMP_FILTER = 491;              // the save-picture dialog's filter
constexpr UINT IDS_UNTITLED_EXPERIMENT = 561;     // picture name of an untitled experiment
constexpr UINT IDS_PICTURE_SUFFIX = 562;          // appended to the picture name
constexpr UINT IDS_REPORT_PLACEHOLDER = 605;      // where the report takes the chart
constexpr UINT IDS_PICTURE_SAVE_FAILED = 9110;    // the picture file could not be written

// Data dialogs: generate data, number panel, hand entry.
constexpr UINT IDS_CREATE_ROWS_RANGE = 460;      // "行数必须大于1，并且小于%d！"
constexpr UINT IDS_CREATE_STEP_ZERO = 461;
constexpr UINT IDS_CREATE_END_ABOVE = 462;       // positive step, start above the end
constexpr UINT IDS_CREATE_END_BELOW = 463;       // negative step, start below the end
constexpr UINT IDS_CREATE_START = 464;           // labels of the generate-data dialog
constexpr UINT IDS_CREATE_END = 465;
constexpr UINT IDS_CREATE_STEP = 466;
constexpr UINT IDS_CREATE_NUMBER = 467;
constexpr UINT IDS_CREATE_ROWS = 468;
constexpr UINT IDS_CREATE_CAPTION = 9200;        // "生成数据"
constexpr UINT IDS_CREATE_RULE_SEQUENCE = 9201;  // rule combo entries
constexpr UINT IDS_CREATE_RULE_CONSTANT = 9202;
constexpr UINT IDS_CREATE_RULE = 9203;           // the rule combo's label
constexpr UINT IDS_CREATE_NOT_NUMBER = 9610;     // "%s" an entry's name: empty or no number
constexpr UINT IDS_INPUT_CAPTION = 9204;         // "手动记录中输入"
constexpr UINT IDS_INPUT_NOT_NUMBER = 9205;      // a hand entry that is no number: column, text
constexpr UINT IDS_NUMBER_DECIMALS = 9206;       // the number panel
constexpr UINT IDS_DECIMALS_AUTO = 9207;
constexpr UINT IDS_NUMBER_EXPLAIN = 9208;
constexpr UINT IDS_DERIVATIVE_FORM = 469;        // the formula panel: a derivative not on its own
constexpr UINT IDS_CALC_DECIMALS = 9209;         // the formula panel
constexpr UINT IDS_CALC_EXPRESSION = 9210;
constexpr UINT IDS_CALC_INSERT_FUNCTION = 9211;
constexpr UINT IDS_CALC_INSERT_COLUMN = 9212;
constexpr UINT IDS_CALC_EXAMPLE = 9213;
constexpr UINT IDS_CALC_EXPLAIN = 9214;
constexpr UINT IDS_SYMBOL_CAPTION = 9215;        // the symbol picker
constexpr UINT IDS_SYMBOL_FONT = 9216;
constexpr UINT IDS_SYMBOL_CODE = 9217;
constexpr UINT IDS_SYMBOL_INSERT = 9218;
constexpr UINT IDS_CALC_EXAMPLE_CAPTION = 9219;
constexpr UINT IDS_NAME_BLANK = 386;             // column property sheet: the symbol checks
constexpr UINT IDS_NAME_TAKEN = 387;
constexpr UINT IDS_NAME_EMPTY = 388;

// Chart analysis: the examine and tangent readout, the integral and
// statistics windows, the fitted curves and the fit command's messages.
constexpr UINT IDS_FIT_NO_CURVE = 552;           // "当前图上没有任何曲线，所以不能进行拟合。"
constexpr UINT IDS_FIT_NO_DATA = 553;
constexpr UINT IDS_FIT_NO_RANGE = 554;
constexpr UINT IDS_EXAMINE_TITLE = 555;          // "查看"
constexpr UINT IDS_EXAMINE_AND_TANGENT = 556;    // " & 切线"
constexpr UINT IDS_TANGENT_TITLE = 557;          // "切线"
constexpr UINT IDS_EXAMINE_ROW_HEADER = 558;     // "序号："
constexpr UINT IDS_TANGENT_SLOPE = 559;          // "斜率"
constexpr UINT IDS_EXAMINE_ROW = 560;            // "序号：%d"
constexpr UINT IDS_INTEGRAL_NO_CURVE = 563;
constexpr UINT IDS_INTEGRAL_NO_DATA = 564;
constexpr UINT IDS_INTEGRAL_NO_RANGE = 565;
constexpr UINT IDS_INTEGRAL_RANGE = 566;         // "区域：从第%d个点到第%d个点"
constexpr UINT IDS_INTEGRAL_CURVE = 567;
constexpr UINT IDS_INTEGRAL_VALUE = 568;
constexpr UINT IDS_INTEGRAL_TITLE = 569;         // "积分"
constexpr UINT IDS_STATS_NO_CURVE = 570;
constexpr UINT IDS_STATS_NO_DATA = 571;
constexpr UINT IDS_STATS_NO_RANGE = 572;
constexpr UINT IDS_STATS_RANGE = 573;
constexpr UINT IDS_STATS_CURVE = 574;
constexpr UINT IDS_STATS_MIN = 575;
constexpr UINT IDS_STATS_MIN_ROW = 576;
constexpr UINT IDS_STATS_MAX = 577;
constexpr UINT IDS_STATS_MAX_ROW = 578;
constexpr UINT IDS_STATS_MEAN = 579;
constexpr UINT IDS_STATS_TITLE = 580;            // "统计"
constexpr UINT IDS_FIT_RANGE = 581;
constexpr UINT IDS_FIT_CURVE = 582;
constexpr UINT IDS_FIT_FUNCTION = 583;
constexpr UINT IDS_FIT_PARAMS = 584;
constexpr UINT IDS_FIT_TITLE = 585;              // "曲线拟合"
constexpr UINT IDS_FIT_FREQ_EXP = 586;
constexpr UINT IDS_FIT_FREQ = 587;
constexpr UINT IDS_FIT_PERIOD_EXP = 646;
constexpr UINT IDS_FIT_PERIOD = 647;

// ---- Curve-fit dialogs (resources/strings/zh_fitdlg.inc, en_fitdlg.txt) ----
constexpr UINT IDS_FIT_COLUMN_FUNCTION = 394;   // the model list's first column; the second is IDS_TYPE_EXPR
constexpr UINT IDS_FIT_CHOOSE_MODEL = 396;      // OK without a model
constexpr UINT IDS_FIT_DEGREE_RANGE = 397;      // polynomial degree outside 3 to 5
constexpr UINT IDS_FIT_DEGREE_LABEL = 398;      // captions of the degree and exponent inputs
constexpr UINT IDS_FIT_EXPONENT_LABEL = 399;
constexpr UINT IDS_FIT_CAPTION = 9420;          // "拟合"
constexpr UINT IDS_FIT_CUSTOM = 9421;           // "自定义系数<<"
constexpr UINT IDS_FIT_AUTO = 9422;             // "自动系数"
constexpr UINT IDS_FIT_SELECT_CAPTION = 9423;   // "选择栏"

// Data manager dialog, its tree and the group properties; the column
// property sheet and its pages.
constexpr UINT IDS_POINT_STYLE_FIRST = 130;      // 130 to 145: the point styles 1 to 16
constexpr UINT IDS_GROUP_NAME_TAKEN = 400;
constexpr UINT IDS_TYPE_AUTO = 410;              // "自动"
constexpr UINT IDS_TYPE_TEXT_EXPLAIN = 411;
constexpr UINT IDS_TYPE_TIME_EXPLAIN = 412;
constexpr UINT IDS_TYPE_SENSOR_KIND = 413;       // "采集器类型: "
constexpr UINT IDS_TYPE_SENSOR_CHANNEL = 414;
constexpr UINT IDS_TYPE_SENSOR_EXPLAIN = 415;
constexpr UINT IDS_NEW_COLUMN = 417;             // "新增数据列": the sheet's title and the button
constexpr UINT IDS_DELETE_SENSOR_COLUMN = 419;
constexpr UINT IDS_DELETE_TIME_COLUMN = 420;
constexpr UINT IDS_DELETE_COLUMN_ASK = 421;      // group name, column symbol
constexpr UINT IDS_DELETE_GROUP_ASK = 422;       // group name
constexpr UINT IDS_DELETE_LIVE_GROUP = 423;
constexpr UINT IDS_COLUMN_SHEET_TITLE = 633;     // "数据列属性——%s"
constexpr UINT IDS_DATA_MANAGER_CAPTION = 9220;
constexpr UINT IDS_DATA_MANAGER_SAVE = 9221;
constexpr UINT IDS_DATA_MANAGER_DELETE = 9222;
constexpr UINT IDS_GROUP_DLG_CAPTION = 9223;
constexpr UINT IDS_GROUP_DLG_NAME = 9224;
constexpr UINT IDS_GROUP_DLG_CREATED = 9225;
constexpr UINT IDS_PAGE_GENERAL = 9226;
constexpr UINT IDS_PAGE_DISPLAY = 9227;
constexpr UINT IDS_PAGE_GROUP = 9228;
constexpr UINT IDS_PAGE_SYMBOL = 9229;
constexpr UINT IDS_PAGE_SPECIAL_CHAR = 9230;
constexpr UINT IDS_PAGE_UNIT = 9231;
constexpr UINT IDS_PAGE_DESCRIPTION = 9232;
constexpr UINT IDS_PAGE_TYPE = 9233;
constexpr UINT IDS_PAGE_LOCKED = 9234;
constexpr UINT IDS_PAGE_PROMPT = 9235;
constexpr UINT IDS_PAGE_FOREGROUND = 9236;
constexpr UINT IDS_PAGE_BACKGROUND = 9237;
constexpr UINT IDS_PAGE_POINT_STYLE = 9238;
constexpr UINT IDS_PAGE_POINT_SIZE = 9239;

// Special-experiment windows: Geiger counter, spirometer, double slit.
constexpr UINT IDS_SPIRO_HINT_START = 184;       // the spirometer's operation hints 0 to 3
constexpr UINT IDS_SPIRO_HINT_BLOW = 185;
constexpr UINT IDS_SPIRO_HINT_HARDER = 186;
constexpr UINT IDS_SPIRO_HINT_DONE = 187;
constexpr UINT IDS_GEIGER_TOTALS_PER_SECOND = 487;  // the old totals line, wrongly "per second"
constexpr UINT IDS_GEIGER_TOTALS_EMPTY = 488;    // "总计："
constexpr UINT IDS_SPEC_PICTURE_FOLDER = 489;    // the students' folder under the program folder
constexpr UINT IDS_GEIGER_PICTURE_NAME = 490;
constexpr UINT IDS_SPEC_PICTURE_FAILED = 492;
constexpr UINT IDS_SLIT_AXIS_X = 493;            // "距离(mm)"
constexpr UINT IDS_SLIT_AXIS_Y = 494;            // "强度"
constexpr UINT IDS_SLIT_PICTURE_NAME = 495;
constexpr UINT IDS_SLIT_PAUSE = 496;             // the refresh button while showing scans
constexpr UINT IDS_SLIT_RESUME = 497;            // ... while not
constexpr UINT IDS_SLIT_FRINGE_NONE = 498;
constexpr UINT IDS_SLIT_FRINGE = 499;            // "%0.2f"
constexpr UINT IDS_SLIT_WAVE_NO_SPACING = 500;
constexpr UINT IDS_SLIT_WAVE_NO_DISTANCE = 501;
constexpr UINT IDS_SLIT_WAVE_NO_FRINGE = 502;
constexpr UINT IDS_SLIT_WAVE = 503;              // "%s"
constexpr UINT IDS_GEIGER_TOTALS = 9540;         // minutes, counts, average per minute
constexpr UINT IDS_GEIGER_COUNT_AGAIN = 9541;    // control texts of the three windows
constexpr UINT IDS_SPEC_SAVE_PICTURE = 9542;
constexpr UINT IDS_SPIRO_PRESSURE = 9543;
constexpr UINT IDS_SPIRO_CAPACITY = 9544;
constexpr UINT IDS_SPIRO_START = 9546;
constexpr UINT IDS_SLIT_ZOOM = 9547;
constexpr UINT IDS_SLIT_SPACING = 9548;
constexpr UINT IDS_SLIT_DISTANCE = 9549;
constexpr UINT IDS_SLIT_SELECT = 9550;
constexpr UINT IDS_SLIT_FRINGE_LABEL = 9551;

// Meter window and its dialog; chart properties dialog.
constexpr UINT IDS_VALUE_EMPTY = 588;              // "数值为空，名字最少要包含一个数！"
constexpr UINT IDS_LEFT_NOT_BELOW_RIGHT = 589;     // "左边的数值不能大于等于右边！"
constexpr UINT IDS_METER_CAPTION = 9520;           // "实时显示属性"
constexpr UINT IDS_METER_COLUMN = 9521;            // "数据列:"
constexpr UINT IDS_METER_TEXT_STYLE = 9522;
constexpr UINT IDS_METER_DIAL_STYLE = 9523;
constexpr UINT IDS_METER_BACK_COLOR = 9524;
constexpr UINT IDS_METER_FONT = 9525;
constexpr UINT IDS_METER_ITALIC = 9526;
constexpr UINT IDS_METER_BOLD = 9527;
constexpr UINT IDS_CHARTDLG_CAPTION = 9528;        // "图表设定"
constexpr UINT IDS_CHARTDLG_XSCALE = 9529;         // group boxes
constexpr UINT IDS_CHARTDLG_YSCALE = 9530;
constexpr UINT IDS_CHARTDLG_SCALE = 9531;          // "比例:"
constexpr UINT IDS_CHARTDLG_SCALE_ITEMS = 9532;    // the scale lists' two items, one a line
constexpr UINT IDS_CHARTDLG_LEFT_RIGHT = 9533;     // the X edits' labels, one a line
constexpr UINT IDS_CHARTDLG_TOP_BOTTOM = 9534;     // the Y edits' labels, one a line
constexpr UINT IDS_CHARTDLG_XCOLUMN = 9535;
constexpr UINT IDS_CHARTDLG_YCOLUMNS = 9536;
constexpr UINT IDS_CHARTDLG_STYLE = 9537;          // "绘制风格"
constexpr UINT IDS_CHARTDLG_POINTS = 9538;
constexpr UINT IDS_CHARTDLG_LINES = 9539;

// The table window, its commands, statistics, export and print preview.
constexpr UINT IDS_TABLE_SETTINGS_FILE = 147;      // "\\resource\\settings\\table.kcfg" after the program folder
constexpr UINT IDS_TABLE_EXPORT_FAILED = 174;      // the export file cannot be created
constexpr UINT IDS_TABLE_SERIAL = 182;             // "序号": the export's first field
constexpr UINT IDS_TABLE_EDIT_FAST = 590;          // no editing during fast acquisition
constexpr UINT IDS_TABLE_INTERNAL_CHANNEL = 591;   // "\n(内部)"
constexpr UINT IDS_TABLE_NO_SPREADSHEET = 592;     // no spreadsheet program for the export
constexpr UINT IDS_TABLE_EXPORT_TITLE = 593;
constexpr UINT IDS_TABLE_MOVE_FIRST = 594;
constexpr UINT IDS_TABLE_MOVE_LAST = 595;
constexpr UINT IDS_TABLE_PENDULUM = 596;           // "%.4f" period
constexpr UINT IDS_TABLE_STAT_NONE = 597;
constexpr UINT IDS_TABLE_STAT_SUM = 598;           // count, value text
constexpr UINT IDS_TABLE_STAT_OFFER = 599;         // appended: store the result below?
constexpr UINT IDS_TABLE_STAT_MEAN = 600;
constexpr UINT IDS_TABLE_STAT_MAX = 601;
constexpr UINT IDS_TABLE_STAT_MIN = 602;
constexpr UINT IDS_TABLE_DLG_CAPTION = 9500;       // the options dialog "表格属性"
constexpr UINT IDS_TABLE_DLG_SHOWN = 9501;         // its label "显示栏"
constexpr UINT IDS_TABLE_EXPORT_FILTER = 9502;     // the export's file-dialog filter
constexpr UINT IDS_PREVIEW_PRINT = 9503;           // the preview's buttons
constexpr UINT IDS_PREVIEW_NEXT = 9504;
constexpr UINT IDS_PREVIEW_PREV = 9505;
constexpr UINT IDS_PREVIEW_ZOOMIN = 9506;
constexpr UINT IDS_PREVIEW_ZOOMOUT = 9507;
constexpr UINT IDS_PREVIEW_CLOSE = 9508;
constexpr UINT IDS_PREVIEW_CAPTION = 9509;         // the preview window's title
constexpr UINT IDS_PREVIEW_ONEPAGE = 9510;         // the pages button: one page, two pages
constexpr UINT IDS_PREVIEW_TWOPAGE = 9511;
constexpr UINT IDS_PREVIEW_PAGE = 9512;            // "Page %u"
constexpr UINT IDS_PREVIEW_PAGES = 9513;           // "Page %u\nPages %u-%u\n"
constexpr UINT IDS_TABLE_EXPORT_PATTERN = 9450;    // the export's name is a pattern: %s the name
constexpr UINT IDS_TABLE_EXPORT_REPLACE = 9451;    // replace the file %s (".xls" added)?
constexpr UINT IDS_COMMAND_FAILED = 61705;         // "Command failed.": a preview that cannot start

// Sensor choice dialog, sampling pages, zeroing and calibration dialogs
// (resources/strings/zh_sampling.inc, en_sampling.txt).
constexpr UINT IDS_SAMPLING_SHEET = 150;          // the sampling settings sheet's title
constexpr UINT IDS_TIMING_COUNTING = 175;         // photogate timing mode 4
constexpr UINT IDS_TIME_MS = 424;                 // time texts of the sampling pages, by unit
constexpr UINT IDS_TIME_S = 425;
constexpr UINT IDS_TIME_MIN = 426;
constexpr UINT IDS_TIME_H = 427;
constexpr UINT IDS_STANDARD_EMPTY = 450;          // one-point calibration refusals
constexpr UINT IDS_STANDARD_INVALID = 451;
constexpr UINT IDS_STANDARD_OUT_OF_RANGE = 452;
constexpr UINT IDS_ADJUST_SENSOR = 453;           // calibration dialogs' sensor and channel texts
constexpr UINT IDS_ADJUST_CHANNEL = 454;
constexpr UINT IDS_NO_FIRST_READING = 455;        // two-point calibration refusals
constexpr UINT IDS_NO_SECOND_READING = 456;
constexpr UINT IDS_NO_FIRST_STANDARD = 457;
constexpr UINT IDS_NO_SECOND_STANDARD = 458;
constexpr UINT IDS_STANDARDS_EQUAL = 459;
constexpr UINT IDS_GATES_ON_THEIR_OWN = 471;      // photogate page: every gate triggers on its own
constexpr UINT IDS_RATE_TEXT = 472;               // rate and its reciprocal
constexpr UINT IDS_ENTRY_COLUMN = 476;            // chosen sensor entry: column and range
constexpr UINT IDS_ENTRY_RANGE = 477;
constexpr UINT IDS_TIMING_LABEL = 478;            // photogate: label and timing modes 0 to 3
constexpr UINT IDS_TIMING_GATE = 479;
constexpr UINT IDS_TIMING_MOTION = 480;
constexpr UINT IDS_TIMING_PENDULUM = 481;
constexpr UINT IDS_TIMING_GRATING = 482;
constexpr UINT IDS_GRATING_ONE_SENSOR = 483;           // grating with more than one sensor
constexpr UINT IDS_RANGE_NOT_CHANGED = 9340;      // after a refused history group: the range stays
constexpr UINT IDS_ELECTRODE_EMPTY = 484;         // electrode constant refusals
constexpr UINT IDS_ELECTRODE_INVALID = 485;
constexpr UINT IDS_TIME_DIFF_NO_TRIGGER = 486;    // time difference without a trigger sensor
constexpr UINT IDS_RATE_ABOVE_MAX = 504;          // sampling page refusals
constexpr UINT IDS_RATE_BELOW_MIN = 505;
constexpr UINT IDS_RATE_TOO_MANY_POINTS = 506;
constexpr UINT IDS_TIME_TOO_MANY_POINTS = 507;
constexpr UINT IDS_AVERAGE_TEXT = 508;
constexpr UINT IDS_THRESHOLD_NEGATIVE = 509;      // trigger page: threshold step refused in kind 2
constexpr UINT IDS_POINTS_UNKNOWN = 510;
constexpr UINT IDS_CONDITION_RISE = 511;          // trigger conditions
constexpr UINT IDS_CONDITION_FALL = 512;
constexpr UINT IDS_CONDITION_CHANGE = 513;
constexpr UINT IDS_THRESHOLD_TYPED_NEGATIVE = 514;// typed negative threshold in kind 2
constexpr UINT IDS_CHOOSE_TRIGGER = 515;
constexpr UINT IDS_OUTPUT_LABEL = 546;            // range label of type 9
constexpr UINT IDS_SENSORS_CAPTION = 9960;        // sensor choice dialog
constexpr UINT IDS_SENSORS_AVAILABLE = 9961;
constexpr UINT IDS_SENSORS_CHOSEN = 9962;
constexpr UINT IDS_SUBJECT_FIRST = 9963;          // subject filter entries 0 to 3
constexpr UINT IDS_SUBJECT_PHYSICS = 9964;
constexpr UINT IDS_SUBJECT_CHEMISTRY = 9965;
constexpr UINT IDS_SUBJECT_LAST = 9966;
constexpr UINT IDS_SENSOR_RESOLUTION = 9967;
constexpr UINT IDS_ELECTRODE_CONSTANT = 9968;
constexpr UINT IDS_MEASURE_TIME_DIFF = 9969;
constexpr UINT IDS_ADD_SENSOR = 9970;
constexpr UINT IDS_REMOVE_SENSOR = 9971;
constexpr UINT IDS_REMOVE_ALL_SENSORS = 9972;
constexpr UINT IDS_IDENTIFY_SENSORS = 9973;
constexpr UINT IDS_TIME_DIFF_REFUSED = 9974;      // the time difference did not take the asked state
constexpr UINT IDS_TIMER_PAGE = 9975;             // sampling page captions
constexpr UINT IDS_TRIGGER_PAGE = 9976;
constexpr UINT IDS_REC_PAGE = 9977;
constexpr UINT IDS_GDM_PAGE = 9978;
constexpr UINT IDS_TIME_LIMITED = 9979;           // sampling page checks
constexpr UINT IDS_SAMPLE_AT_ZERO = 9980;
constexpr UINT IDS_AVERAGE = 9981;
constexpr UINT IDS_TRIGGER_KIND_FIRST = 9982;     // trigger kinds 0 to 2
constexpr UINT IDS_TRIGGER_KIND_STOP = 9983;
constexpr UINT IDS_TRIGGER_KIND_LAST = 9984;
constexpr UINT IDS_GDM_SUBMODE_FIRST = 9985;      // photogate sub-modes 0 to 3
constexpr UINT IDS_GDM_SUBMODE_EDGE = 9986;
constexpr UINT IDS_GDM_SUBMODE_BLOCK = 9987;
constexpr UINT IDS_GDM_SUBMODE_LAST = 9988;
constexpr UINT IDS_REC_DESCRIPTION = 9989;        // manual page's description
constexpr UINT IDS_POINT_COUNT = 9990;
constexpr UINT IDS_ZERO_CAPTION = 9991;           // channel dialog
constexpr UINT IDS_ZERO_PROMPT = 9992;
constexpr UINT IDS_ADJUST_CAPTION = 9993;         // calibration dialogs
constexpr UINT IDS_CANCEL_CALIBRATION = 9994;
constexpr UINT IDS_CHANNEL_READING = 9995;
constexpr UINT IDS_STANDARD_VALUE = 9996;
constexpr UINT IDS_FIRST_POINT = 9997;
constexpr UINT IDS_SECOND_POINT = 9998;
constexpr UINT IDS_NO_LIVE_READING = 9999;        // one point without a live reading
// The experiment document's file.
constexpr UINT IDS_BAD_KAVO_FORMAT = 181;            // the file is no document
constexpr UINT IDS_FAILED_TO_SAVE_DOC = 61698;       // "Failed to save document."
constexpr UINT IDS_UNEXPECTED_FILE_FORMAT = 61728;   // "Unexpected file format."
constexpr UINT IDS_FILE_OPEN_ERROR = 9600;           // the file cannot be opened or read
constexpr UINT IDS_FILE_OUT_OF_MEMORY = 9601;        // no memory to read the file
constexpr UINT IDS_PASSWORD_NOT_REPRESENTABLE = 9602;  // a password the file cannot hold
constexpr UINT IDS_PASSWORD_NO_RANDOM = 9603;        // no salt: the random source failed
constexpr UINT IDS_OPEN_WHILE_RECORDING = 430;       // opening refused while recording
constexpr UINT IDS_CLEAR_COLLECTED_QUESTION = 431;   // manual mode: clear the sampled data?
constexpr UINT IDS_UNTITLED_PAGE = 438;              // "未命名页面": a new page view's window title
constexpr UINT IDS_UNTITLED_TEMPLATE = 439;          // "未命名实验": a template without a name
constexpr UINT IDS_SAVE_CHANGES = 9604;              // "%s" the title: the save-changes question
constexpr UINT IDS_KAVO_FILTER = 9605;               // the file dialogs' filter name
constexpr UINT IDS_ALL_FILES_FILTER = 9606;
constexpr UINT IDS_OPEN_CAPTION = 9607;              // the open dialog's title
constexpr UINT IDS_SAVE_AS_CAPTION = 9608;           // the save-as dialog's title
constexpr UINT IDS_SAVE_AS_REPLACE = 9609;           // replace the file %s (".kavo" added)?
// Experiment pages.
constexpr UINT IDS_NEW_PAGE_NAME = 433;            // "实验页": the add-page dialog's proposed name
constexpr UINT IDS_PAGE_NAME = 444;                // "实验页面": a page view's first name
constexpr UINT IDS_PAGE_GRID_LIMIT = 445;          // a seventh table refused
constexpr UINT IDS_PAGE_CHART_LIMIT = 446;         // a seventh chart refused
constexpr UINT IDS_PAGE_METER_LIMIT = 447;         // a seventh meter refused
constexpr UINT IDS_PAGE_NAME_CAPTION = 9800;       // the page-name dialog "页面名称"
constexpr UINT IDS_PAGE_NAME_LABEL = 9801;         // "页面名称:"
constexpr UINT IDS_PAGE_ADD_CAPTION = 9802;        // the add-page dialog "添加实验页"
constexpr UINT IDS_PAGE_ADD_POSITION = 9803;       // group "位置"
constexpr UINT IDS_PAGE_ADD_LAST = 9804;           // "添加到最后"
constexpr UINT IDS_PAGE_ADD_BEFORE = 9805;         // "当前页前"
constexpr UINT IDS_PAGE_ADD_AFTER = 9806;          // "当前页后"
constexpr UINT IDS_PAGE_ADD_CONTENT = 9807;        // group "初始内容"
constexpr UINT IDS_PAGE_ADD_EMPTY = 9808;          // "空白"
constexpr UINT IDS_PAGE_ADD_COPY = 9809;           // "复制当前页"
constexpr UINT IDS_PAGE_ADD_CUSTOM = 9810;         // "自定义"
constexpr UINT IDS_PAGE_ADD_GRIDS = 9811;          // "个表格"
constexpr UINT IDS_PAGE_ADD_CHARTS = 9812;         // "个图"
constexpr UINT IDS_PAGE_ADD_METERS = 9813;         // "个仪器"
// ---- Experiment guide and report (resources/strings/zh_report.inc,
// en_report.txt) ----
constexpr UINT IDS_REPORT_TEMPLATE = 440;          // the report template below the program folder
constexpr UINT IDS_REPORT_OPEN_FAILED = 441;
constexpr UINT IDS_REPORT_TITLE_PLACEHOLDER = 442; // "<实验名称>"
constexpr UINT IDS_GUIDE_CAPTION = 9950;           // the guide window "实验指导"
constexpr UINT IDS_GUIDE_BROKEN = 9951;            // the page shown for a broken or too large guide
constexpr UINT IDS_REPORT_FILE_NAME = 9952;        // "%s" the title: the report's file name without extension
constexpr UINT IDS_REPORT_LOCKED = 9953;           // a paste refused while the report is open
constexpr UINT IDS_REPORT_WRITE_FAILED = 9954;     // "%s" the report's path
constexpr UINT IDS_REPORT_NOT_OPENED = 9760;       // "%s" the report's path: written, but nothing opened it
constexpr UINT IDS_REPORT_ELSEWHERE = 9761;        // "%s" the report's path: not beside the experiment

// Formulas.
constexpr UINT IDS_FORMULA_TOO_LONG = 9762;        // %d the most characters: the reason of error code 37
constexpr UINT IDS_FORMULA_CUT = 9763;             // %d the most characters: the edit cut what was typed or pasted

// Replay (dialog 325).
constexpr UINT IDS_REPLAY_PAUSE = 619;              // the start button while playing
constexpr UINT IDS_REPLAY_RESUME = 620;             // the start button while paused
constexpr UINT IDS_REPLAY_START = 621;              // the start button while stopped
constexpr UINT IDS_REPLAY_SPEED_HUNDREDTHS = 622;   // "%0.2f倍": speeds below 0.1
constexpr UINT IDS_REPLAY_SPEED_TENTHS = 623;       // "%0.1f倍": speeds below 1
constexpr UINT IDS_REPLAY_SPEED_WHOLE = 624;        // "%d倍": speeds from 1 on
constexpr UINT IDS_REPLAY_CAPTION = 9850;           // "回放"
constexpr UINT IDS_REPLAY_GROUP = 9851;             // the labels "数据组", "速度"
constexpr UINT IDS_REPLAY_SPEED = 9852;
constexpr UINT IDS_REPLAY_SPEED_ONE = 9853;         // the button "1倍"
constexpr UINT IDS_REPLAY_STOP = 9854;              // the button "停止"

// The main frame and the document's commands.
constexpr UINT IDS_UNTITLED_TITLE = 156;     // the title of a document without a name
constexpr UINT IDS_TITLE_OFFLINE = 613;           // "(脱离硬件工作)" at the end of the title
constexpr UINT IDS_APP_TITLE = 57344;             // the application title
constexpr UINT IDS_PAGE_MENU_ITEM = 9700;         // "页%d:%s": an item of the page list
constexpr UINT IDS_PAGE_PROMPT_FIRST = 33034;     // "显示页面1": the page commands' prompts,
constexpr UINT IDS_PAGE_PROMPT_LAST = 33043;      // one per command, to "显示页面10"
constexpr UINT IDS_MENU_BAR = 608;                // the menu bar's title
constexpr UINT IDS_TOOLBAR_STANDARD = 609;        // "标准": new, open, save
constexpr UINT IDS_TOOLBAR_EXPERIMENT = 610;      // "实验": acquisition and analysis
constexpr UINT IDS_STATUS_PANE_SHORT = 154;       // 19 blanks: the width of the status bar's second pane
constexpr UINT IDS_STATUS_PANE_LONG = 155;        // 53 blanks: the third pane's
constexpr UINT IDS_LANGUAGE_CHANGED = 177;        // the language takes effect at the next start
constexpr UINT IDS_DEVICE_NOTICE_FAILED = 611;    // "%s" why the device notices cannot start
constexpr UINT IDS_CLOSE_WHILE_RECORDING = 612;   // closing refused while recording
constexpr UINT IDS_PAGE_LIMIT = 432;              // "%s" the advised page limit
constexpr UINT IDS_DELETE_PAGE_QUESTION = 434;
constexpr UINT IDS_LAST_PAGE = 435;               // the only page cannot be deleted
constexpr UINT IDS_SAVE_COLLECTED_BUSY = 436;
constexpr UINT IDS_CLEAR_COLLECTED_BUSY = 437;
constexpr UINT IDS_NO_CALIBRATION = 443;
constexpr UINT IDS_INDICATOR_CAPS = 9701;         // the Caps Lock pane's text
constexpr UINT IDS_INDICATOR_NUM = 9702;          // the Num Lock pane's text
constexpr UINT IDS_CUSTOMIZE_BARS = 9703;         // the toolbars' context menu item
constexpr UINT IDS_CUSTOMIZE_CAPTION = 9704;      // the customise dialog's title
constexpr UINT IDS_CUSTOMIZE_PROMPT = 9705;
constexpr UINT IDS_MANUAL_MISSING = 9706;         // "%s" the user manual's path
constexpr UINT IDS_MANUAL_NOT_OPENED = 9707;      // "%s" the user manual's path
constexpr UINT IDS_PAGE_COPY_FAILED = 9708;       // the added page stays empty
