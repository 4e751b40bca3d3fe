// Reading the records pages post to the host's message channels.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

namespace vintra::host {

// The named property of a posted record when it is a string; nullopt for a
// missing property, another type, or a message that is not a record.
std::optional<std::string> string_property(JSCValue* message, const char* name);

// The named property as text: a string as it is, a record or list as its
// JSON text; nullopt otherwise.
std::optional<std::string> text_or_json_property(JSCValue* message, const char* name);

// The named property of a posted record when it is true or false.
std::optional<bool> bool_property(JSCValue* message, const char* name);

// The named property of a posted record when it is a number.
std::optional<double> number_property(JSCValue* message, const char* name);

}  // namespace vintra::host
