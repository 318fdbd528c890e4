# The chart's closing rule, the last line of every complete table file, for scripts
# (sourced); tests/chart_lines.h is the same for the C++ tests.
chart_rule="      $(printf '%.0s-' {1..62})"
