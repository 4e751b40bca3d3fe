#include "host/js_values.h"

namespace vintra::host {

namespace {

std::optional<std::string> text_property(JSCValue* message, const char* name, bool objects_as_json) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  } else if (objects_as_json && jsc_value_is_object(value)) {
    char* json = jsc_value_to_json(value, 0);
    if (json != nullptr) text = json;
    g_free(json);
  }
  g_object_unref(value);
  return text;
}

}  // namespace

std::optional<std::string> string_property(JSCValue* message, const char* name) {
  return text_property(message, name, false);
}

std::optional<std::string> text_or_json_property(JSCValue* message, const char* name) {
  return text_property(message, name, true);
}

std::optional<bool> bool_property(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::optional<bool> flag;
  if (jsc_value_is_boolean(value)) flag = jsc_value_to_boolean(value);
  g_object_unref(value);
  return flag;
}

std::optional<double> number_property(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::optional<double> number;
  if (jsc_value_is_number(value)) number = jsc_value_to_double(value);
  g_object_unref(value);
  return number;
}

}  // namespace vintra::host
