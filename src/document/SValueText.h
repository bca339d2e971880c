#pragma once
// The texts of base values in the messages of a document comparison ("value $1 != $2"). They serve
// those messages only; documents carry their values in the forms of their streams.

#include "document/TBasicPoint.h"
#include "document/TBasicRect.h"
#include "document/TClassId.h"
#include "shared/base/TString.h"

TString SValueText(bool value);
TString SValueText(int value);
// "%g" of the value widened to double.
TString SValueText(float value);
// The unit between apostrophes.
TString SValueText(char16_t value);
// The text between double quotes.
TString SValueText(const TString &value);
TString SValueText(const TBasicPoint<int> &value);
// The four coordinates in storage order.
TString SValueText(const TBasicRect<int> &value);
TString SValueText(double value);
TString SValueText(long long value);
// The class name alone between double quotes.
TString SValueText(const TClassId &value);
