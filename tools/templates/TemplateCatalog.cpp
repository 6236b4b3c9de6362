/*
 * Supplies the experiments as plain data: texts in both languages, sensor types, sampling settings
 * and page layouts. Layouts refer to columns by position in the entry's own sensor list, so
 * reordering `sensors` changes what its meters, tables and charts show. The list is built at the
 * first call of TemplateCatalog and shared by reference after that. Values are not checked here; a
 * wrong lab type, rate or sensor comes to light when the templates are built.
 */
#include "tools/templates/TemplateCatalog.h"

#include "acquisition/ModeCodes.h"

namespace {

// T is the time column, S1 the entry's first sensor and S2 its second: in "emf", with sensors {1,
// 5}, S1 is the type 1 sensor and S2 the type 5 one. Using S2 in an entry with one sensor makes
// the build fail on a missing column.
constexpr TColumnRef T = kTimeColumn;
constexpr TColumnRef S1 = SensorColumn(0);
constexpr TColumnRef S2 = SensorColumn(1);

// These index the lab-type names read from each language's template root, so both lists must keep
// this order. An index beyond the list is reported and its template skipped.
enum { kPhysics = 0, kChemistry = 1, kBiology = 2 };

// Designated initializers must follow the order in which the struct declares its fields, and a
// field left out takes its default. A page lists its two names, then meters, tables and charts.
// The sensor types are shared by both languages, so both sensor tables have to know them.
std::vector<TExperimentTemplate> MakeCatalog() {
  std::vector<TExperimentTemplate> c;

  // ---- physics
  c.push_back({.key = "motion", .nLabType = kPhysics,
               .nameZh = "小车的匀变速直线运动", .nameEn = "Accelerated motion of a cart",
               .sensors = {3},
               .dRate = 20, .dSpan = 5,
               .equipmentZh = "运动传感器、带滑轮的长木板、小车、钩码、细绳",
               .equipmentEn = "motion sensor, track with pulley, cart, hooked weights, string",
               .pages = {{"位移-时间", "Position-time", {S1}, {{T, S1}}, {{T, {S1}}}}}});
  // Both sensors are of type 4 and differ by position alone. Sharing one chart gives them a common
  // y axis that covers both ranges.
  c.push_back({.key = "action_reaction", .nLabType = kPhysics,
               .nameZh = "作用力与反作用力", .nameEn = "Action and reaction forces",
               .sensors = {4, 4},
               .dRate = 50, .dSpan = 10,
               .equipmentZh = "力传感器两个、挂钩、铁架台",
               .equipmentEn = "two force sensors, hooks, stand",
               .pages = {{"力-时间", "Force-time", {S1, S2}, {{T, S1, S2}}, {{T, {S1, S2}}}}}});
  // The first chart plots S1 against S2, so it gets no preset axes. The second page uses two
  // charts over time, which lets each quantity keep its own y range instead of a merged one.
  c.push_back({.key = "emf", .nLabType = kPhysics,
               .nameZh = "测电源的电动势和内阻", .nameEn = "EMF and internal resistance of a cell",
               .sensors = {1, 5},
               .dRate = 10, .dSpan = 30,
               .equipmentZh = "电压传感器、电流传感器、干电池、滑动变阻器、开关、导线",
               .equipmentEn = "voltage sensor, current sensor, dry cell, rheostat, switch, leads",
               .pages = {{"U-I图线", "U-I graph", {S1, S2}, {{T, S1, S2}},
                          {{S2, {S1}, true, false}}},
                         {"随时间变化", "Over time", {}, {}, {{T, {S1}}, {T, {S2}}}}}});
  // The parts listed give a time constant of 1000 μF × 10 kΩ = 10 s, so the 20 s span covers two
  // of them.
  c.push_back({.key = "capacitor", .nLabType = kPhysics,
               .nameZh = "电容器的充电和放电", .nameEn = "Charging and discharging a capacitor",
               .sensors = {1, 5},
               .dRate = 50, .dSpan = 20,
               .equipmentZh = "电压传感器、电流传感器、电容器(1000μF)、电阻(10kΩ)、学生电源、单刀双掷开关",
               .equipmentEn = "voltage sensor, current sensor, capacitor (1000 μF), resistor (10 kΩ), power supply, two-way switch",
               .pages = {{"充放电曲线", "Charge and discharge", {S1, S2}, {},
                          {{T, {S1}}, {T, {S2}}}}}});
  // No rate or span is given, since this mode does not read them; the span counts as 0 and the
  // chart keeps its default scaling. With the 1.00 cm flag, a blocking time of 0.02 s means 0.5
  // m/s.
  c.push_back({.key = "photogate_speed", .nLabType = kPhysics,
               .nameZh = "用光电门测瞬时速度", .nameEn = "Speed with a photogate",
               .sensors = {2},
               // A row at each pass: the photogate's reading times it and
               // carries its blocking time, from which v = d/Δt.
               .mode = ETemplateMode::kPhotogate, .nGDMSubMode = GDM_SUB_SIGNAL,
               .nGDMTiming = GDM_TIMING_GATE, .nGDMSensor = 0,
               .equipmentZh = "光电门传感器、气垫导轨、带挡光片的滑块(挡光片宽1.00cm)",
               .equipmentEn = "photogate, air track, glider with a 1.00 cm flag",
               .pages = {{"挡光时间", "Blocking times", {}, {{T, S1}}, {{T, {S1}, true, true}}}}});
  // Read as samples per second, 5000 gives the 512 Hz fork about 9.8 points per cycle; a much
  // lower rate would lose the waveform's shape.
  c.push_back({.key = "sound", .nLabType = kPhysics,
               .nameZh = "声音的波形", .nameEn = "Waveform of a sound",
               .sensors = {9},
               .dRate = 5000, .dSpan = 1,
               .equipmentZh = "声音传感器、音叉两个(256Hz、512Hz)、橡皮锤",
               .equipmentEn = "sound sensor, two tuning forks (256 Hz, 512 Hz), rubber hammer",
               .pages = {{"波形", "Waveform", {}, {}, {{T, {S1}}}}}});
  // A special entry carries no sampling settings: adding its sensor must itself switch the
  // controller's mode, or the build fails. The empty page list leaves the document with its
  // initial page and nothing placed on it.
  c.push_back({.key = "double_slit", .nLabType = kPhysics,
               .nameZh = "光的双缝干涉", .nameEn = "Double-slit interference of light",
               .sensors = {10},
               .mode = ETemplateMode::kSpecial,
               .equipmentZh = "光强分布传感器、激光光源、双缝、光具座、遮光罩",
               .equipmentEn = "light distribution sensor, laser, double slit, optical bench, hood",
               .pages = {}});
  c.push_back({.key = "radioactivity", .nLabType = kPhysics,
               .nameZh = "放射性的计数", .nameEn = "Counting radioactivity",
               .sensors = {16},
               .mode = ETemplateMode::kSpecial,
               .equipmentZh = "盖革计数器、教学用放射源、铅板、镊子",
               .equipmentEn = "Geiger counter, school radioactive source, lead plates, tongs",
               .pages = {}});

  // ---- chemistry
  c.push_back({.key = "titration", .nLabType = kChemistry,
               .nameZh = "酸碱中和滴定", .nameEn = "Acid-base titration",
               .sensors = {6},
               .dRate = 1, .dSpan = 300,
               .equipmentZh = "pH传感器、滴定管、烧杯、磁力搅拌器、0.1mol/L盐酸、0.1mol/L氢氧化钠溶液",
               .equipmentEn = "pH sensor, burette, beaker, magnetic stirrer, 0.1 mol/L HCl, 0.1 mol/L NaOH",
               .pages = {{"pH-时间", "pH-time", {S1}, {{T, S1}}, {{T, {S1}}}}}});
  c.push_back({.key = "dissolution_heat", .nLabType = kChemistry,
               .nameZh = "物质溶解时的热效应", .nameEn = "Heat of dissolving",
               .sensors = {19},
               .dRate = 1, .dSpan = 180,
               .equipmentZh = "温度传感器、烧杯、玻璃棒、氢氧化钠固体、硝酸铵固体、氯化钠固体、蒸馏水",
               .equipmentEn = "temperature sensor, beaker, stirring rod, solid NaOH, NH4NO3 and NaCl, distilled water",
               .pages = {{"温度-时间", "Temperature-time", {S1}, {{T, S1}}, {{T, {S1}}}}}});
  // Rate 2 and span 120 must each match a row of the sampling tables; a value between rows is
  // refused, not rounded here.
  c.push_back({.key = "reaction_pressure", .nLabType = kChemistry,
               .nameZh = "化学反应速率与压强", .nameEn = "Reaction rate by gas pressure",
               .sensors = {7},
               .dRate = 2, .dSpan = 120,
               .equipmentZh = "压强传感器、锥形瓶、带导管的橡胶塞、镁条、1mol/L盐酸",
               .equipmentEn = "pressure sensor, conical flask, stopper with tube, magnesium ribbon, 1 mol/L HCl",
               .pages = {{"压强-时间", "Pressure-time", {S1}, {{T, S1}}, {{T, {S1}}}}}});
  c.push_back({.key = "conductivity", .nLabType = kChemistry,
               .nameZh = "电解质溶液的导电性", .nameEn = "Conductivity of electrolyte solutions",
               .sensors = {18},
               .dRate = 1, .dSpan = 120,
               .equipmentZh = "电导率传感器、烧杯、蒸馏水、氯化钠、醋酸溶液",
               .equipmentEn = "conductivity sensor, beakers, distilled water, sodium chloride, acetic acid",
               .pages = {{"电导率", "Conductivity", {S1}, {{T, S1}}, {{T, {S1}}}}}});

  // ---- biology
  c.push_back({.key = "photosynthesis", .nLabType = kBiology,
               .nameZh = "光合作用与呼吸作用", .nameEn = "Photosynthesis and respiration",
               .sensors = {21, 17},
               .dRate = 1, .dSpan = 600,
               .equipmentZh = "二氧化碳传感器、氧气传感器、密闭的透明容器、盆栽植物、台灯、遮光布",
               .equipmentEn = "carbon dioxide sensor, oxygen sensor, closed clear container, potted plant, lamp, dark cloth",
               .pages = {{"气体浓度", "Gas levels", {S1, S2}, {{T, S1, S2}}, {{T, {S1}}, {T, {S2}}}}}});
  // One sensor shown three ways: a meter, a table with time, and a chart whose time axis is preset
  // to 0 to 300.
  c.push_back({.key = "heart_rate", .nLabType = kBiology,
               .nameZh = "运动对心率的影响", .nameEn = "Exercise and heart rate",
               .sensors = {25},
               .dRate = 1, .dSpan = 300,
               .equipmentZh = "心率传感器(耳夹)、秒表",
               .equipmentEn = "heart rate sensor (ear clip), stopwatch",
               .pages = {{"心率-时间", "Heart rate-time", {S1}, {{T, S1}}, {{T, {S1}}}}}});
  c.push_back({.key = "lung_capacity", .nLabType = kBiology,
               .nameZh = "肺活量的测定", .nameEn = "Measuring lung capacity",
               .sensors = {56},
               .mode = ETemplateMode::kSpecial,
               .equipmentZh = "肺活量传感器、一次性吹嘴、鼻夹",
               .equipmentEn = "spirometer, disposable mouthpieces, nose clip",
               .pages = {}});
  return c;
}

}  // namespace

// The local static is built once, so the reference stays valid for later calls and both language
// passes walk the same entries in the same order.
const std::vector<TExperimentTemplate>& TemplateCatalog() {
  static const std::vector<TExperimentTemplate> catalog = MakeCatalog();
  return catalog;
}
