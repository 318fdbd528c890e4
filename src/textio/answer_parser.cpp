#include "textio/answer_parser.h"

namespace scoredist {
namespace {

// A byte is a digit when it stands in this table; its index there is its value.
constexpr std::string_view digit_table = "0123456789";

// 10^n in single precision by repeated squaring, every product rounded. From 10^18 on
// this is not always the float nearest 10^n, and answers depend on which it is.
float power_of_ten(std::int32_t n) {
  float r = (n % 2 == 1) ? 10.0f : 1.0f;
  float f = 10.0f;
  while (n / 2 != 0) {
    n = n / 2;
    f = f * f;
    if (n % 2 == 1) r = r * f;
  }
  return r;
}

}  // namespace

std::string make_answer_line(std::string_view typed) {
  std::string line(typed.substr(0, answer_line_length));
  line.resize(answer_line_length, ' ');
  return line;
}

answer_split alan(std::string_view answer_line) {
  answer_split result;
  float field_value = 0.0f;
  std::int32_t point_count = 0;
  std::int32_t decimals = 0;
  float sign = 1.0f;
  std::int32_t field_length = 0;
  auto begin_field = [&] {
    field_value = 0.0f;
    point_count = 0;
    decimals = 0;
    sign = 1.0f;
    field_length = 0;
  };
  // Returns false when an eleventh field has ended the scan.
  auto end_field = [&] {
    ++result.count;
    if (result.count > 10) return false;
    const float signed_value = sign * field_value;
    result.values[static_cast<std::size_t>(result.count - 1)] = signed_value / power_of_ten(decimals);
    begin_field();
    return true;
  };

  for (std::size_t position = 1; position <= answer_line_length; ++position) {
    const char b = position <= answer_line.size() ? answer_line[position - 1] : ' ';
    const std::size_t index = digit_table.find(b);
    if (b == ',') {
      if (!end_field()) return result;
    } else if (b == ' ') {
      if (field_length > 0 && !end_field()) return result;
    } else if (index != std::string_view::npos) {
      if (point_count == 1) ++decimals;
      // k is the digit index, 1 to 10 (the digit's value plus 1), and k + 10v is rounded
      // before the 1 comes off: past 2^24 that is not 10v + d ("16777216" reads 16777215).
      const float k = static_cast<float>(index + 1);
      const float product = field_value * 10.0f;
      const float sum = k + product;
      field_value = sum - 1.0f;
      ++field_length;
    } else if (b == '.') {
      ++point_count;
      if (point_count > 1) return result;
      ++field_length;
    } else if (field_length > 0) {
      if (!end_field()) return result;
    } else if (b == '-') {
      sign = -1.0f;
      ++field_length;
    }
    // Any other byte before a field is ignored.
  }
  return result;
}

}  // namespace scoredist
