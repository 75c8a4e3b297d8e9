// Order statistics of a sample: nearest-rank percentiles and the median.
#pragma once

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace bench {

// The nearest-rank p-th percentile (0 < p <= 100) of samples.
inline double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) throw std::runtime_error("percentile of an empty sample");
    std::sort(samples.begin(), samples.end());
    auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
    if (rank < 1) rank = 1;
    return samples[std::min(rank, samples.size()) - 1];
}

// The median; for an even count the mean of the two middle values.
inline double median(std::vector<double> samples) {
    if (samples.empty()) throw std::runtime_error("median of an empty sample");
    std::sort(samples.begin(), samples.end());
    std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2.0;
}

}  // namespace bench
