#pragma once
// The description of one stored parameter of the object's records.

namespace vorpel {

// The values the dialogs accept (both ends included), the value of a new
// record, and the single-precision factor that turns the stored integer into
// the float the mesh or render code uses (0 for a value used as it is). The
// code that uses a value guards against values outside the range read from
// foreign files.
struct ParameterField {
    int minimum;
    int maximum;
    int defaultValue;
    float factor;
};

}  // namespace vorpel
