#pragma once
// The texts of the node layer's document errors as the step tests expect them (the missing-member
// text is in step_cases.h).

#include <string>

namespace step_testing {

inline std::string AlreadyHasMember(const std::string &className, const std::string &member) {
    return "Class " + className + " already has member " + member;
}

inline std::string ClassMismatch(const std::string &className) { return "Class mismatch at " + className; }

inline std::string IndexOutOfRange(const std::string &className) {
    return "List index out of range, class " + className;
}

} // namespace step_testing
