// The forms in which `linefit --batch` writes its results (app/batch.h shows each).
#pragma once

namespace fit {

enum class BatchFormat {
  Values,    // the default: one labelled value a line, full precision
  Captions,  // the window's three captions
  Tsv,       // a header line and one line of tab-separated values
  Json,      // one object
};

}  // namespace fit
