// The inner loop of the neural filters, included once for each width of vector in the namespace of that width, where
// `Vector` and `LoadVector` are declared; so it has no guard.

// What scales the steps of the newest taps, which end the last vector. A step is halved three times as it ages. It is
// stored at its final size and scaled up while it is young.
constexpr int16_t kStepScales[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 8};

// Replaces each value by its residual, adapting the weights to it.
template <int Taps, int Shift>
void Apply(const Batch& batch, std::span<int32_t> values)
{
    constexpr int kLanes = sizeof(Vector) / sizeof(int16_t);
    constexpr int kVectors = Taps / kLanes;
    static_assert(kVectors * kLanes == Taps && kLanes <= std::ssize(kStepScales));

    const int16_t* inputs = batch.inputs;
    const int16_t* steps = batch.steps;
    Vector weights[kVectors];
    std::memcpy(weights, batch.weights, sizeof weights);
    const Vector newestStepScales = LoadVector(std::end(kStepScales) - kLanes);

    decltype(MultiplyPairs(Vector{}, Vector{})) products = {};
    for (int v = 0; v < kVectors; ++v)
        products += MultiplyPairs(weights[v], LoadVector(inputs + v * kLanes));

    for (int32_t& value : values)
    {
        value -= static_cast<int32_t>(Sum(products) + (1u << (Shift - 1))) >> Shift;

        // One pass over the weights adapts them to this value and applies them for the next.
        const Vector direction = Vector{} + static_cast<int16_t>(Sign(value));
        products = decltype(products){};
        ++inputs;
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v)
        {
            Vector step = LoadVector(steps + v * kLanes);
            if (v == kVectors - 1)
                step *= newestStepScales;
            weights[v] = WrappingAdd(weights[v], step * direction);
            products += MultiplyPairs(weights[v], LoadVector(inputs + v * kLanes));
        }
        ++steps;
    }
    std::memcpy(batch.weights, weights, sizeof weights);
}
