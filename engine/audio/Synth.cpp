/*
 * Renders authored sound descriptions to mono samples, ahead of playing. One Render makes a
 * SoundEffect sample by sample, running an oscillator through filters, a crusher and a volume
 * envelope. The other reads a MusicPattern's note strings and adds its instruments' notes, each
 * made by the first Render, into a loop buffer. NoteFrequency serves both the pattern's content
 * check and its rendering, so the two agree on what a note is.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/content/FieldCheck.h"

namespace engine::audio {

TOLM_REFLECT_ENUM(Waveform, "Waveform") {
    e.Value("Square", Waveform::Square)
            .Value("Saw", Waveform::Saw)
            .Value("Triangle", Waveform::Triangle)
            .Value("Sine", Waveform::Sine)
            .Value("Noise", Waveform::Noise);
}

TOLM_REFLECT(SoundEffect, "SoundEffect") {
    t.Field<&SoundEffect::wave>("wave");
    // The lower bound of 1 matters to the pattern's Render, which divides by an instrument's
    // frequency.
    t.Field<&SoundEffect::frequency>("frequency").Tag(MustBeWithin(1, 20000));
    t.Field<&SoundEffect::minFrequency>("minFrequency").Tag(MustBeWithin(0, 20000));
    t.Field<&SoundEffect::slide>("slide").Tag(MustBeWithin(-100, 100));
    t.Field<&SoundEffect::slideAccel>("slideAccel").Tag(MustBeWithin(-1000, 1000));
    t.Field<&SoundEffect::vibratoDepth>("vibratoDepth").Tag(MustBeWithin(0, 24));
    t.Field<&SoundEffect::vibratoRate>("vibratoRate").Tag(MustBeWithin(0, 100));
    t.Field<&SoundEffect::duty>("duty").Tag(MustBeWithin(0.05, 0.95));
    t.Field<&SoundEffect::dutySweep>("dutySweep").Tag(MustBeWithin(-10, 10));
    t.Field<&SoundEffect::attack>("attack").Tag(MustBeWithin(0, 10));
    t.Field<&SoundEffect::hold>("hold").Tag(MustBeWithin(0, 10));
    t.Field<&SoundEffect::punch>("punch").Tag(MustBeWithin(0, 1));
    t.Field<&SoundEffect::decay>("decay").Tag(MustBeWithin(0, 10));
    t.Field<&SoundEffect::lowPass>("lowPass").Tag(MustBeWithin(0, 20000));
    t.Field<&SoundEffect::lowPassSweep>("lowPassSweep").Tag(MustBeWithin(-20, 20));
    // Render turns this into a damping of 1 − resonance, so 0.9 leaves 0.1 and the filter still
    // settles.
    t.Field<&SoundEffect::resonance>("resonance").Tag(MustBeWithin(0, 0.9));
    t.Field<&SoundEffect::highPass>("highPass").Tag(MustBeWithin(0, 20000));
    t.Field<&SoundEffect::crushBits>("crushBits").Tag(MustBeWithin(0, 16));
    t.Field<&SoundEffect::crushRate>("crushRate").Tag(MustBeWithin(0, 48000));
    t.Field<&SoundEffect::volume>("volume").Tag(MustBeWithin(0, 1));
    t.Field<&SoundEffect::seed>("seed");
    t.Field<&SoundEffect::maxVoices>("maxVoices").Tag(MustBeWithin(1, Mixer::kVoices));
    t.Field<&SoundEffect::priority>("priority").Tag(MustBeWithin(-100, 100));
    t.Field<&SoundEffect::pitchVariation>("pitchVariation").Tag(MustBeWithin(0, 12));
}

TOLM_REFLECT_RECORD(MusicTrack, "MusicPattern.Track") {
    r.Field<&MusicTrack::instrument>("instrument");
    r.Field<&MusicTrack::notes>("notes");
    r.Field<&MusicTrack::volume>("volume").Tag(MustBeWithin(0, 1));
}

TOLM_REFLECT(MusicPattern, "MusicPattern") {
    t.Field<&MusicPattern::tempo>("tempo").Tag(MustBeWithin(20, 400));
    t.Field<&MusicPattern::stepsPerBeat>("stepsPerBeat").Tag(MustBeWithin(1, 16));
    t.Field<&MusicPattern::steps>("steps").Tag(MustBeWithin(1, 1024));
    t.Field<&MusicPattern::tracks>("tracks");
    t.Field<&MusicPattern::volume>("volume").Tag(MustBeWithin(0, 1));
}

namespace {

// A deterministic generator for the noise (the same on every machine).
struct Noise {
    std::uint32_t state;
    // Unsigned arithmetic wraps, so negative seeds work too. Seed 0 gives state 1; the + 1 is
    // needed there because the shifts and XORs below leave a zero state at zero.
    explicit Noise(int seed) : state(static_cast<std::uint32_t>(seed) * 2654435761u + 1) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits over 2^23 give 0 to just under 2, so the result lies in [−1, 1).
        return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0x800000) - 1.0f;
    }
};

// The step a wave's jump from 1 to −1 (or back) needs to not alias: the
// jump smoothed over one sample either side (a polynomial band-limited
// step). `t` is the phase past the jump, `dt` the phase a sample.
double SmoothStep(double t, double dt) {
    // Right after the jump the correction climbs from −1 to 0 over one step; in the step before
    // the next jump it climbs from 0 to 1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

std::vector<std::string> Tokens(const std::string& notes) {
    std::istringstream in(notes);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

}  // namespace

// Gives hertz for a note, 0 for a rest and −1 for anything else. Notes are counted in semitones
// from A4 = 440 Hz: C4 is (4 − 4) · 12 + 0 − 9 = −9, which gives about 261.6 Hz.
double NoteFrequency(std::string_view token) {
    if (token == ".") return 0;
    if (token.size() < 2 || token.size() > 4) return -1;
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    // Clears the ASCII case bit, so c4 reads as C4. Only the first character is treated so: a b in
    // second place is a flat, which makes bb3 the same as Bb3.
    const char letter = static_cast<char>(token[0] & ~0x20);
    if (letter < 'A' || letter > 'G') return -1;
    int semitone = kSemitone[letter - 'A'];
    std::size_t at = 1;
    if (token[at] == '#') {
        ++semitone;
        ++at;
    } else if (token[at] == 'b') {
        --semitone;
        ++at;
    }
    // The length test comes first: for C# it fails before token[2], past the end, is read.
    if (at + 1 != token.size() || token[at] < '0' || token[at] > '8') return -1;
    const int octave = token[at] - '0';
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

void MusicPattern::CheckAuthored(std::vector<ContentProblem>& problems) const {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string where = "/tracks/" + std::to_string(i);
        if (!tracks[i].instrument) problems.push_back({where + "/instrument", "a track needs an instrument"});
        const std::vector<std::string> tokens = Tokens(tracks[i].notes);
        // Fewer notes than steps are allowed; the remaining steps start no note.
        if (static_cast<int>(tokens.size()) > steps)
            problems.push_back({where + "/notes", std::to_string(tokens.size()) + " notes in a loop of " +
                                                          std::to_string(steps) + " steps"});
        for (std::size_t n = 0; n < tokens.size(); ++n)
            if (NoteFrequency(tokens[n]) < 0) {
                problems.push_back({where + "/notes", "step " + std::to_string(n + 1) +
                                                              " is not a note (such as C4, F#2, Bb3) or a rest (.)"});
                break;
            }
    }
}

std::vector<float> Render(const SoundEffect& fx, int sampleRate, float semitones) {
    const double rate = sampleRate > 0 ? sampleRate : kSampleRate;
    const double dt = 1.0 / rate;
    const std::size_t length = static_cast<std::size_t>(std::max(0.0, static_cast<double>(fx.Length())) * rate);
    std::vector<float> out(length);

    Noise noise(fx.seed);
    float noiseValue = noise.Next();
    double phase = 0;
    double octaves = semitones / 12.0;  // pitch above `frequency`, before the vibrato
    double slide = fx.slide;
    double duty = fx.duty;
    double cutoff = fx.lowPass;
    // Chamberlin state-variable low-pass; one-pole high-pass.
    double low = 0, band = 0;
    double highPrev = 0, highOut = 0;
    const double highCoef = fx.highPass > 0 ? 1.0 / (1.0 + 2 * M_PI * fx.highPass * dt) : 0;
    // Starting at 1 makes the first sample refresh the held value; without a crushRate the step of
    // 1 does so on every sample. A crushRate of 12000 at 48000 takes a new value about every
    // fourth sample.
    double held = 0, holdPhase = 1;  // the crusher's sample-and-hold
    const double crushStep = fx.crushRate > 0 ? fx.crushRate * dt : 1;
    // 4 bits give 8 levels a side, so samples are rounded to multiples of 1/8.
    const double levels = fx.crushBits > 0 ? std::exp2(fx.crushBits - 1) : 0;

    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) * dt;
        double envelope;
        // With no attack the first test is never true, so nothing is divided by zero. A punch of
        // 0.5 starts the hold at 1.5 and falls evenly to 1 at its end, where the decay begins.
        if (t < fx.attack)
            envelope = t / fx.attack;
        else if (t < fx.attack + fx.hold)
            envelope = 1 + fx.punch * (1 - (t - fx.attack) / std::max(fx.hold, 1e-6f));
        else
            envelope = fx.decay > 0 ? 1 - (t - fx.attack - fx.hold) / fx.decay : 0;
        envelope = std::max(envelope, 0.0);

        const double vibrato =
                fx.vibratoDepth > 0 ? fx.vibratoDepth / 12.0 * std::sin(2 * M_PI * fx.vibratoRate * t) : 0;
        const double frequency = fx.frequency * std::exp2(octaves + vibrato);
        // Leaving the pitch range ends the sound: the buffer is cut to the samples made so far, so
        // its voice is freed early instead of playing silence. Half the sample rate is the highest
        // pitch samples can carry.
        if (frequency < fx.minFrequency || frequency > rate / 2) {
            out.resize(i);
            break;
        }
        // slide is in octaves a second: −2 held for half a second lowers 440 Hz to 220.
        octaves += slide * dt;
        slide += fx.slideAccel * dt;

        const double step = std::min(frequency * dt, 0.5);
        phase += frequency * dt;
        if (phase >= 1) {
            phase -= std::floor(phase);
            noiseValue = noise.Next();  // pitched noise: a new value a period
        }
        double s = 0;
        switch (fx.wave) {
        case Waveform::Square:
            // The wave rises at phase 0 and falls at `duty`; the fmod shifts the phase so that the
            // fall lies at 0, and its correction has the opposite sign.
            s = (phase < duty ? 1 : -1) + SmoothStep(phase, step) - SmoothStep(std::fmod(phase + 1 - duty, 1.0), step);
            break;
        case Waveform::Saw:
            s = 2 * phase - 1 - SmoothStep(phase, step);
            break;
        case Waveform::Triangle:
            s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
            break;
        case Waveform::Sine:
            s = std::sin(2 * M_PI * phase);
            break;
        case Waveform::Noise:
            s = noiseValue;
            break;
        }
        duty = std::clamp(duty + fx.dutySweep * dt, 0.05, 0.95);

        if (cutoff > 0) {
            // The cap at a sixth of the rate keeps f at or below 2 · sin(π/6) = 1, since this
            // filter turns unstable when f grows too large.
            const double f = 2 * std::sin(M_PI * std::min(cutoff, rate / 6) / rate);
            const double q = 1 - fx.resonance;
            low += f * band;
            const double high = s - low - q * band;
            band += f * high;
            s = low;
            // The floor of 10 keeps a falling sweep from reaching 0, which the test above takes as
            // no filter.
            cutoff = std::clamp(cutoff * std::exp2(fx.lowPassSweep * dt), 10.0, 20000.0);
        }
        if (highCoef > 0) {
            highOut = highCoef * (highOut + s - highPrev);
            highPrev = s;
            s = highOut;
        }
        holdPhase += crushStep;
        if (holdPhase >= 1) {
            holdPhase -= std::floor(holdPhase);
            held = s;
        }
        s = held;
        if (levels > 0) s = std::round(s * levels) / levels;

        // The envelope comes after the crusher, so fades stay smooth instead of moving in its
        // coarse steps. The clamp catches a punch above full level.
        out[i] = static_cast<float>(std::clamp(s * envelope * fx.volume, -1.0, 1.0));
    }
    return out;
}

std::vector<float> Render(const MusicPattern& pattern, int sampleRate) {
    const double rate = sampleRate > 0 ? sampleRate : kSampleRate;
    const std::size_t length = static_cast<std::size_t>(pattern.LoopSeconds() * rate);
    std::vector<float> out(length);
    if (length == 0) return out;
    // Kept as a fraction, so rounding does not add up over the loop: 1000 samples in 16 steps are
    // 62.5 each, and step 3 starts at 187.
    const double stepSamples = static_cast<double>(length) / pattern.steps;
    // Each instrument's note is rendered once however often it plays.
    std::map<std::pair<const SoundEffect*, std::string>, std::vector<float>> rendered;
    for (const MusicTrack& track : pattern.tracks) {
        const SoundEffect* instrument = track.instrument.Get();
        if (!instrument) continue;
        const std::vector<std::string> tokens = Tokens(track.notes);
        for (std::size_t step = 0; step < tokens.size() && static_cast<int>(step) < pattern.steps; ++step) {
            const double hz = NoteFrequency(tokens[step]);
            if (hz <= 0) continue;
            auto [it, made] = rendered.try_emplace({instrument, tokens[step]});
            if (made) {
                // The pitch is relative to the instrument's own frequency: A5 (880 Hz) on a 440 Hz
                // instrument is +12, which Render turns into one octave.
                const float semitones = static_cast<float>(12 * std::log2(hz / instrument->frequency));
                it->second = Render(*instrument, sampleRate, semitones);
            }
            const std::size_t start = static_cast<std::size_t>(static_cast<double>(step) * stepSamples);
            const float gain = track.volume * pattern.volume;
            // Notes add up and may ring past their step. A tail beyond the end wraps to the start,
            // so it is not cut at the loop's seam: 300 samples from 900 in a loop of 1000 end at
            // index 199.
            for (std::size_t k = 0; k < it->second.size(); ++k) out[(start + k) % length] += it->second[k] * gain;
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

Sound MakeSound(const SoundEffect& effect, std::string name, int sampleRate) {
    return {.name = std::move(name),
            .samples = Render(effect, sampleRate),
            .maxVoices = effect.maxVoices,
            .priority = effect.priority};
}

Sound MakeSound(const MusicPattern& pattern, std::string name, int sampleRate) {
    // One voice means a pattern played as an effect replaces its earlier copy; 100 is the top of
    // the priority range declared for effects.
    return {.name = std::move(name), .samples = Render(pattern, sampleRate), .maxVoices = 1, .priority = 100};
}

}  // namespace engine::audio
