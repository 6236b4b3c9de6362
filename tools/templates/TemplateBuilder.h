// Builds one shipped template into the data model and the controller (its
// sensors through the controller as the sensor dialog adds them, then its
// sampling settings through the sampling pages' checks) and writes it with
// the document codec. Window-free; the generator and the tests use it.
#pragma once
#include <string>

#include "app/DocumentFile.h"
#include "tools/templates/TemplateCatalog.h"
#include "tools/templates/TemplatePage.h"

// The state a template is built on: the serial classes entered, the sensor
// table of `sensorTablePath` loaded, the controller started and the
// application its notices' receiver. FALSE with the reason when the table
// cannot be read.
bool StartTemplateModel(const std::string& sensorTablePath, std::string* error);
// Empties the model and replaces the sensor table by the file at
// `sensorTablePath`: each language's templates are built over that
// language's table. FALSE with the reason (and an empty table) when the file
// cannot be read.
bool UseTemplateSensorTable(const std::string& sensorTablePath, std::string* error);
// The string table of the interface language the next templates are built
// in: the Chinese table, or the English texts of the folder `englishDir`
// over it, so that the live group, the time column and every other text
// the model takes from the table are named in that language. FALSE with
// the reason (and the Chinese table) when the English folder has no texts.
bool UseTemplateStrings(bool english, const std::string& englishDir, std::string* error);

// Leaves the model empty again (no sensors, no groups, Chinese texts).
void StopTemplateModel();

// Empties the model and builds `spec` in the interface language asked for:
// sensors, columns, sampling settings, the document's texts and `pages`.
// FALSE with the reason when the controller or a sampling check refuses a
// part of it.
bool BuildTemplate(const TExperimentTemplate& spec, bool english, CDocumentFile& doc,
                   CTemplatePages& pages, std::string* error);

// The template's file name without ".kavo".
std::string TemplateFileStem(const TExperimentTemplate& spec, bool english);
