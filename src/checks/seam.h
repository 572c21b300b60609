#pragma once

namespace Tarvelin {

// Swaps one platform seam (a plain struct of the calls a check makes) for the
// lifetime of this object and puts the saved one back afterwards. Tests only.
template <class T> class ScopedSeam {
public:
  ScopedSeam(T &seam, const T &replacement) : seam_(seam), saved_(seam) { seam_ = replacement; }
  ~ScopedSeam() { seam_ = saved_; }
  ScopedSeam(const ScopedSeam &) = delete;
  ScopedSeam &operator=(const ScopedSeam &) = delete;

private:
  T &seam_;
  T saved_;
};

} // namespace Tarvelin
