#include "core/native/speed_progress_callback.h"

#include "core/native/native_workers.h"

#include <QObject>

#include <array>
#include <atomic>
#include <stdexcept>
#include <utility>

namespace {

constexpr int slotCount = 8;

// Shared with the native threads: the open generation of each slot (0 = closed) and the object
// whose thread handles the calls. Everything else is touched on the handler's thread only.
std::array<std::atomic<quint64>, slotCount> slotGeneration{};
std::atomic<QObject *> relay{nullptr};

struct SlotState
{
    SpeedProgressCallback::Handler handler;
    quint64 generation = 0;
    bool inUse = false;
};
std::array<SlotState, slotCount> slotStates;
quint64 lastGeneration = 0;

void deliver(int slot, quint64 generation, double rate, double fraction)
{
    SlotState &state = slotStates[slot];
    if (state.generation != generation || !state.handler)
        return;
    // A copy: the handler may close this callback while it runs.
    const SpeedProgressCallback::Handler handler = state.handler;
    handler(rate, fraction);
}

template <int Slot> void trampoline(double rate, double fraction, double, double)
{
    const quint64 generation = slotGeneration[Slot].load(std::memory_order_acquire);
    QObject *target = relay.load(std::memory_order_acquire);
    if (generation == 0 || !target)
        return;
    NativeWorkers::post(target, [generation, rate, fraction] { deliver(Slot, generation, rate, fraction); });
}

template <std::size_t... I>
constexpr std::array<transfer_progress_fn, sizeof...(I)> makeTrampolines(std::index_sequence<I...>)
{
    return {&trampoline<static_cast<int>(I)>...};
}
constexpr auto trampolines = makeTrampolines(std::make_index_sequence<slotCount>{});

} // namespace

SpeedProgressCallback::~SpeedProgressCallback()
{
    close();
}

void SpeedProgressCallback::open(Handler handler)
{
    close();
    QObject *target = relay.load(std::memory_order_acquire);
    if (!target) {
        // Lives as long as the process: a late call from a native thread may still post to it.
        target = new QObject;
        relay.store(target, std::memory_order_release);
    }
    for (int i = 0; i < slotCount; ++i) {
        if (slotStates[i].inUse)
            continue;
        slotStates[i].inUse = true;
        slotStates[i].handler = std::move(handler);
        slotStates[i].generation = ++lastGeneration;
        slotGeneration[i].store(slotStates[i].generation, std::memory_order_release);
        m_slot = i;
        return;
    }
    throw std::runtime_error("No free speed progress callback");
}

void SpeedProgressCallback::close()
{
    release(true);
}

void SpeedProgressCallback::abandon()
{
    release(false);
}

void SpeedProgressCallback::release(bool reusable)
{
    if (m_slot < 0)
        return;
    slotGeneration[m_slot].store(0, std::memory_order_release);
    slotStates[m_slot].handler = nullptr;
    slotStates[m_slot].generation = 0;
    slotStates[m_slot].inUse = !reusable;
    m_slot = -1;
}

transfer_progress_fn SpeedProgressCallback::address() const
{
    return m_slot >= 0 ? trampolines[m_slot] : nullptr;
}
