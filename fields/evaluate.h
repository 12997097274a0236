#pragma once
// The formula evaluator of calculated fields: it rewrites the formula text operation by
// operation, in the order that gives the operators their precedence, until one number is left.
#include <string>

namespace fields {

// Computes the value of formula. On an error the result is 0 and a "%" is put in front of
// formula, which is otherwise left as it was (a marked formula keeps failing).
void Evaluate(std::string& formula, double& result);

// The decimal text of a value as the evaluator writes it back into a formula: the shortest
// text that reads back as the same number, no leading blank, "E" before an exponent.
// A Single's text is the shortest that reads back as the same float.
std::string NumberText(double value);
std::string NumberText(float value);

}  // namespace fields
