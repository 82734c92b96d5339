/*
 * Turns queued requests into mixed stereo samples. The public calls fill in a Command and push it
 * onto the ring; no voice or gain changes until Mix drains the ring on the output thread and Apply
 * carries the commands out in order. Mix then renders in blocks: voices are added to one buffer
 * per bus, and the buses are scaled, summed and clamped into the output. Voices and gains belong
 * to the output thread alone, so only the ring's indices and the counters are atomic.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

namespace {

// std::clamp hands a NaN back unchanged, so non-finite gains are caught first and become silence,
// infinity included.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Constant-power pan: the centre is −3 dB on each side, a hard side full on
// that side and silent on the other.
void PanGains(float pan, float volume, float& left, float& right) {
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Maps −1..1 to a quarter circle, 0 to π/2. At the centre the angle is π/4 and both sides get
    // about 0.707 of the volume; the squares of the two gains add up to the volume squared at any
    // pan.
    const float angle = (p + 1) * 0.25f * 3.14159265f;
    const float v = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
    left = std::cos(angle) * v;
    right = std::sin(angle) * v;
}

}  // namespace

Mixer::Command Mixer::Simple(Op op, Bus bus, float value) {
    Command c;
    c.op = op;
    c.bus = bus;
    c.value = value;
    return c;
}

Mixer::Mixer(int sampleRate) : m_sampleRate(sampleRate > 0 ? sampleRate : kSampleRate) {}

void Mixer::Push(const Command& command) {
    const std::size_t head = m_head.load(std::memory_order_relaxed);
    const std::size_t next = (head + 1) % kCommandRing;
    // One slot stays empty, since head equal to tail has to mean an empty ring. The acquire pairs
    // with the release in Mix, so a slot is overwritten only after its command was applied.
    if (next == m_tail.load(std::memory_order_acquire)) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_ring[head] = command;
    // The release store comes after the slot is written; moved ahead of it, Mix could read a
    // half-written command.
    m_head.store(next, std::memory_order_release);
}

void Mixer::Play(const Sound& sound, const PlayParams& params) {
    Command c;
    c.sound = &sound;
    c.params = params;
    Push(c);
}

void Mixer::PlayMusic(const Sound& track, float volume, float fadeSeconds) {
    Command c;
    c.op = Op::PlayMusic;
    c.bus = Bus::Music;
    c.sound = &track;
    c.params.volume = volume;
    c.value = fadeSeconds;
    Push(c);
}

void Mixer::StopMusic(float fadeSeconds) { Push(Simple(Op::StopMusic, Bus::Music, fadeSeconds)); }

void Mixer::StopEffects() { Push(Simple(Op::StopEffects, Bus::Effects, 0)); }

void Mixer::SetMasterGain(float gain) { Push(Simple(Op::MasterGain, Bus::Effects, gain)); }

void Mixer::SetBusGain(Bus bus, float gain) { Push(Simple(Op::BusGain, bus, gain)); }

MixerStats Mixer::Stats() const {
    return {.started = m_started.load(std::memory_order_relaxed),
            .stolen = m_stolen.load(std::memory_order_relaxed),
            .dropped = m_dropped.load(std::memory_order_relaxed),
            .playing = m_playing.load(std::memory_order_relaxed)};
}

void Mixer::Apply(const Command& c) {
    switch (c.op) {
    case Op::Play:
        StartEffect(c);
        break;
    case Op::PlayMusic:
        StartMusic(c);
        break;
    case Op::StopMusic: {
        // The step is scaled to the gain each voice has now, so a track at 0.5 also takes the
        // whole fade time to reach zero. The lower bounds keep the division finite and the step
        // below zero, which Render needs to end the voice.
        const float samples = std::max(c.value, 0.001f) * static_cast<float>(m_sampleRate);
        for (Voice& v : m_music)
            if (v.sound) v.fadeStep = -std::max(v.fade, 0.001f) / samples;
        break;
    }
    case Op::StopEffects:
        for (Voice& v : m_voices) v.sound = nullptr;
        break;
    case Op::MasterGain:
        m_master = Clamp01(c.value);
        break;
    case Op::BusGain:
        m_busGain[static_cast<int>(c.bus)] = Clamp01(c.value);
        break;
    }
}

void Mixer::StartEffect(const Command& c) {
    const Sound& sound = *c.sound;
    if (sound.samples.empty()) return;
    // The sound's own limit first: the oldest of its voices makes way.
    Voice* chosen = nullptr;
    int sameSound = 0;
    Voice* oldestSame = nullptr;
    Voice* freeVoice = nullptr;
    Voice* weakest = nullptr;  // lowest priority, then oldest
    for (Voice& v : m_voices) {
        if (!v.sound) {
            if (!freeVoice) freeVoice = &v;
            continue;
        }
        if (v.sound == &sound) {
            ++sameSound;
            if (!oldestSame || v.serial < oldestSame->serial) oldestSame = &v;
        }
        if (!weakest || v.sound->priority < weakest->sound->priority ||
            (v.sound->priority == weakest->sound->priority && v.serial < weakest->serial))
            weakest = &v;
    }
    // The sound's limit is tested before free voices, so with maxVoices 2 a third copy replaces
    // the oldest even when other voices are idle. The <= below lets a newcomer take a voice of
    // equal priority.
    if (sameSound >= std::max(sound.maxVoices, 1))
        chosen = oldestSame;
    else if (freeVoice)
        chosen = freeVoice;
    else if (weakest && weakest->sound->priority <= sound.priority)
        chosen = weakest;
    if (!chosen) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (chosen->sound) m_stolen.fetch_add(1, std::memory_order_relaxed);
    // A fresh Voice overwrites the slot whole, so nothing of a stolen voice, such as its position,
    // carries over.
    Voice v;
    v.sound = &sound;
    v.step = std::isfinite(c.params.pitch) ? std::clamp(c.params.pitch, 1.0f / 16, 16.0f) : 1.0f;
    PanGains(c.params.pan, c.params.volume, v.left, v.right);
    v.duck = c.params.duck;
    v.serial = ++m_serial;
    *chosen = v;
    m_started.fetch_add(1, std::memory_order_relaxed);
}

void Mixer::StartMusic(const Command& c) {
    const float samples = std::max(c.value, 0.001f) * static_cast<float>(m_sampleRate);
    if (c.sound->samples.empty()) return;
    // A track that is fading out has a negative step and does not match here, so asking for it
    // again starts it from its first sample. A match changes the volume at once, without a fade.
    for (Voice& v : m_music)
        if (v.sound == c.sound && v.fadeStep >= 0) {  // already playing (or fading in): keep it
            PanGains(0, c.params.volume, v.left, v.right);
            return;
        }
    // The other voices fade out; the new track takes a free voice, or the
    // quieter of the two.
    Voice* target = nullptr;
    for (Voice& v : m_music) {
        if (v.sound) v.fadeStep = -std::max(v.fade, 0.001f) / samples;
        // The first voice is taken provisionally; a free one replaces it, and a sounding one does
        // so only if it is quieter than a target that sounds too.
        if (!target || !v.sound || (target->sound && v.fade < target->fade)) target = &v;
    }
    Voice v;
    v.sound = c.sound;
    v.loop = true;
    PanGains(0, c.params.volume, v.left, v.right);
    v.fade = 0;
    v.fadeStep = 1.0f / samples;
    v.serial = ++m_serial;
    *target = v;
}

bool Mixer::Render(Voice& v, float* out, std::size_t frames) {
    // The samples must not be empty: both start methods turn such sounds away, as a looping voice
    // without samples would never advance in the loop below.
    const std::vector<float>& s = v.sound->samples;
    const std::size_t size = s.size();
    std::size_t i = 0;
    if (v.step == 1.0f && v.fadeStep == 0 && v.fade == 1.0f) {
        // The common case: whole samples, no fade.
        std::size_t pos = static_cast<std::size_t>(v.position);
        // pos can equal size on entry when a fading loop ended its last block exactly there; n is
        // then 0 and the wrap below goes back to the start.
        while (i < frames) {
            const std::size_t n = std::min(frames - i, size - pos);
            const float* src = s.data() + pos;
            float* dst = out + 2 * i;
            for (std::size_t k = 0; k < n; ++k) {
                dst[2 * k] += src[k] * v.left;
                dst[2 * k + 1] += src[k] * v.right;
            }
            i += n;
            pos += n;
            if (pos >= size) {
                if (!v.loop) return false;
                pos = 0;
            }
        }
        v.position = static_cast<double>(pos);
        return true;
    }
    const double length = static_cast<double>(size);
    for (; i < frames; ++i) {
        if (v.position >= length) {
            if (!v.loop) return false;
            v.position = std::fmod(v.position, length);
        }
        const std::size_t at = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(at));
        const float a = s[at];
        // Linear interpolation needs the next sample: past the last one a loop blends into its
        // first, a one-shot into silence. Position 2.25 between 0.4 and 0.8 gives 0.5.
        const float b = at + 1 < size ? s[at + 1] : (v.loop ? s[0] : 0.0f);
        const float sample = (a + (b - a) * frac) * v.fade;
        out[2 * i] += sample * v.left;
        out[2 * i + 1] += sample * v.right;
        v.position += v.step;
        if (v.fadeStep != 0) {
            v.fade += v.fadeStep;
            // Landing on exactly 1 with step 0 lets the next block take the fast path.
            if (v.fade >= 1) {
                v.fade = 1;
                v.fadeStep = 0;
            } else if (v.fade <= 0) {
                return false;
            }
        }
    }
    return true;
}

void Mixer::MixBlock(float* out, std::size_t frames) {
    std::fill_n(m_effects.begin(), 2 * frames, 0.0f);
    std::fill_n(m_musicBus.begin(), 2 * frames, 0.0f);
    bool ducking = false;
    int playing = 0;
    for (Voice& v : m_voices) {
        if (!v.sound) continue;
        // Read before Render, so a voice that ends in this block still ducks all of it.
        if (v.duck) ducking = true;
        if (Render(v, m_effects.data(), frames))
            ++playing;
        else
            v.sound = nullptr;
    }
    for (Voice& v : m_music)
        if (v.sound && !Render(v, m_musicBus.data(), frames)) v.sound = nullptr;
    m_playing.store(playing, std::memory_order_relaxed);

    // The ducking gain moves towards its target at a fixed rate, sample by
    // sample; the voice that ducks is lowered with the rest, so a stinger is
    // authored at the level it should have over a quiet bus.
    const float target = ducking ? kDuckGain : 1.0f;
    // At 48000 this is 0.65 / 3840, about 0.00017 a frame. The min and max below stop at the
    // target instead of swinging round it.
    const float rate = (1.0f - kDuckGain) / (kDuckSeconds * static_cast<float>(m_sampleRate));
    const float effects = m_busGain[static_cast<int>(Bus::Effects)] * m_master;
    const float music = m_busGain[static_cast<int>(Bus::Music)] * m_master;
    for (std::size_t i = 0; i < frames; ++i) {
        if (m_duck < target)
            m_duck = std::min(m_duck + rate, target);
        else if (m_duck > target)
            m_duck = std::max(m_duck - rate, target);
        const float e = effects * m_duck;
        for (std::size_t c = 0; c < 2; ++c) {
            const float sum = m_effects[2 * i + c] * e + m_musicBus[2 * i + c] * music;
            out[2 * i + c] = std::clamp(sum, -1.0f, 1.0f);
        }
    }
}

void Mixer::Mix(float* out, std::size_t frames) {
    // The head is read once: commands pushed while this loop runs wait for the next call, so a
    // busy producer cannot hold up the output.
    const std::size_t head = m_head.load(std::memory_order_acquire);
    std::size_t tail = m_tail.load(std::memory_order_relaxed);
    while (tail != head) {
        Apply(m_ring[tail]);
        tail = (tail + 1) % kCommandRing;
    }
    m_tail.store(tail, std::memory_order_release);

    for (std::size_t done = 0; done < frames;) {
        // The bus buffers hold kBlock frames, so a request for 600 is mixed as 256, 256 and 88.
        const std::size_t n = std::min(frames - done, kBlock);
        MixBlock(out + 2 * done, n);
        done += n;
    }
}

}  // namespace engine::audio
