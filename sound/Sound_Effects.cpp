/*
 * Builds a sound's effect chain from a bit set and maps script effect parameters onto device
 * effect units. Set creates one unit per enabled bit in the fixed chain order, up to
 * AudioMaxSends, then applies every default. Each Set method checks its ranges, programs its unit
 * and records the unit's wet gain, dry share and script parameters. These Set methods fail when
 * their unit is absent, so Set must come first. Refresh rescales wet gains, and Route hands all
 * units to a voice as sends, with the dry gain formed from the dry shares.
 */
#include "sound/Sound_Effects.h"

#include <algorithm>
#include <cmath>

namespace {

// The fixed order of the chain, whatever order the bits are given in.
const int kChainOrder[] = {SOUND_FX_CHORUS,     SOUND_FX_ECHO,       SOUND_FX_FLANGER,
                           SOUND_FX_GARGLE,     SOUND_FX_EQUALIZER,  SOUND_FX_REVERB,
                           SOUND_FX_COMPRESSOR, SOUND_FX_DISTORTION, SOUND_FX_ENVIRONMENT};

// Set applies these defaults to every unit it created.
constexpr RChorusParams kChorusDefaults{50, 10, 25, 1.1, 1, 16, 3};
constexpr RChorusParams kFlangerDefaults{50, 100, -50, 0.25, 1, 2, 2};
constexpr REchoParams kEchoDefaults{50, 50, 500, 500, 0};
constexpr RGargleParams kGargleDefaults{20, 0};
constexpr REqualizerParams kEqualizerDefaults{8000, 12, 0};
constexpr RCompressorParams kCompressorDefaults{0, 10, 200, -20, 3, 4};
constexpr RReverbParams kReverbDefaults{0, 0, 1000, 0.001};

// An inclusive range check.
bool In(double value, double low, double high) { return value >= low && value <= high; }
// Decibels to linear amplitude: -20 dB gives 0.1, and 0 dB gives 1.
double DecibelGain(double db) { return std::pow(10.0, db / 20.0); }

TAudioEffect DeviceEffect(int bit) {
  switch (bit) {
    case SOUND_FX_CHORUS: return TAudioEffect::Chorus;
    case SOUND_FX_ECHO: return TAudioEffect::Echo;
    case SOUND_FX_FLANGER: return TAudioEffect::Flanger;
    case SOUND_FX_GARGLE: return TAudioEffect::RingModulator;
    case SOUND_FX_EQUALIZER: return TAudioEffect::Equalizer;
    case SOUND_FX_COMPRESSOR: return TAudioEffect::Compressor;
    case SOUND_FX_DISTORTION: return TAudioEffect::Distortion;
    // Reverb, environment and any other bit fall through to the reverb effect.
    default: return TAudioEffect::Reverb;
  }
}

// Chorus and flanger share their block. Waveform 0 is a triangle and 1 a
// sine, the other way round on the device; phase steps are 90 degrees from
// -180.
void ApplyModulation(TAudioId unit, const RChorusParams& p, double maxDelayMs) {
  AudioEffectSet(unit, TAudioParam::Waveform, p.waveform == 0 ? 1.0f : 0.0f);
  // Phase 0 to 4 maps to -180 to 180 degrees, so 3 gives 90.
  AudioEffectSet(unit, TAudioParam::Phase, float((p.phase - 2) * 90));
  AudioEffectSet(unit, TAudioParam::Rate, float(p.frequency));
  // Percentages become fractions of 1, and the delay goes from milliseconds to seconds, capped at
  // maxDelayMs.
  AudioEffectSet(unit, TAudioParam::Depth, float(p.depth / 100));
  AudioEffectSet(unit, TAudioParam::Feedback, float(p.feedback / 100));
  AudioEffectSet(unit, TAudioParam::Delay, float(std::min(p.delay, maxDelayMs) / 1000));
}

bool ValidModulation(const RChorusParams& p, double maxDelayMs) {
  return In(p.wetDryMix, 0, 100) && In(p.depth, 0, 100) && In(p.feedback, -99, 99) && In(p.frequency, 0, 10) &&
         In(p.waveform, 0, 1) && In(p.delay, 0, maxDelayMs) && In(p.phase, 0, 4);
}

// The device's echo has one tap, then a second one LR-delay later; the
// shorter of the two delays leads.
void ApplyEcho(TAudioId unit, const REchoParams& p) {
  // With left 500 and right 300, the first tap is at 0.3 s and the second 0.2 s later, capped at
  // 0.207 and 0.404 s.
  double first = std::min(p.leftDelay, p.rightDelay) / 1000;
  double gap = std::fabs(p.rightDelay - p.leftDelay) / 1000;
  AudioEffectSet(unit, TAudioParam::EchoDelay, float(std::min(first, 0.207)));
  AudioEffectSet(unit, TAudioParam::EchoLRDelay, float(std::min(gap, 0.404)));
  AudioEffectSet(unit, TAudioParam::EchoDamping, 0.0f);
  AudioEffectSet(unit, TAudioParam::EchoFeedback, float(std::min(p.feedback / 100, 0.99)));
  // Spread is on when a pan delay is set or the two delays differ.
  bool apart = p.panDelay != 0 || p.leftDelay != p.rightDelay;
  AudioEffectSet(unit, TAudioParam::EchoSpread, apart ? -1.0f : 0.0f);
}

// Gargle multiplies by a wave between 0 and 1: half the sound untouched
// plus half ring-modulated by a wave between -1 and 1 is the same thing.
void ApplyGargle(TAudioId unit, const RGargleParams& p) {
  AudioEffectSet(unit, TAudioParam::RingFrequency, float(p.rateHz));
  AudioEffectSet(unit, TAudioParam::RingHighpass, 0.0f);
  AudioEffectSet(unit, TAudioParam::RingWaveform, p.waveShape == 1 ? 2.0f : 0.0f);
}

// One peaking band, placed on the device band whose range holds the centre.
void ApplyEqualizer(TAudioId unit, const REqualizerParams& p) {
  // Gain is converted from decibels and clamped, so 6 dB gives about 2.0. Bandwidth 12 maps to
  // width 1, and the width is clamped to 0.01 to 1.
  float gain = float(std::clamp(DecibelGain(p.gain), 0.126, 7.943));
  float width = float(std::clamp(p.bandwidth / 12, 0.01, 1.0));
  // All four bands start at unity, so only the band chosen below changes the sound.
  for (TAudioParam band : {TAudioParam::LowGain, TAudioParam::Mid1Gain, TAudioParam::Mid2Gain, TAudioParam::HighGain})
    AudioEffectSet(unit, band, 1.0f);
  // The default centre of 8000 falls in the second mid band; a centre of 100 uses the low band
  // with cutoff 100.
  if (p.centre < 200) {
    AudioEffectSet(unit, TAudioParam::LowCutoff, float(std::max(p.centre, 50.0)));
    AudioEffectSet(unit, TAudioParam::LowGain, gain);
  } else if (p.centre <= 3000) {
    AudioEffectSet(unit, TAudioParam::Mid1Centre, float(p.centre));
    AudioEffectSet(unit, TAudioParam::Mid1Width, width);
    AudioEffectSet(unit, TAudioParam::Mid1Gain, gain);
  } else if (p.centre <= 8000) {
    AudioEffectSet(unit, TAudioParam::Mid2Centre, float(p.centre));
    AudioEffectSet(unit, TAudioParam::Mid2Width, width);
    AudioEffectSet(unit, TAudioParam::Mid2Gain, gain);
  } else {
    AudioEffectSet(unit, TAudioParam::HighCutoff, float(std::min(p.centre, 16000.0)));
    AudioEffectSet(unit, TAudioParam::HighGain, gain);
  }
}

void ApplyReverb(TAudioId unit, const RReverbParams& p) {
  // Reverb time goes from milliseconds to seconds, clamped: 1000 ms gives 1 s.
  AudioEffectSet(unit, TAudioParam::ReverbDecayTime, float(std::clamp(p.reverbTime / 1000, 0.1, 20.0)));
  AudioEffectSet(unit, TAudioParam::ReverbDecayHFRatio, float(std::clamp(p.highFreqRatio, 0.1, 2.0)));
}

}  // namespace

void CSoundEffects::Clear() {
  // Every unit is deleted, so each Set call rebuilds the chain from nothing.
  for (RUnit& u : f_units) AudioEffectDelete(u.unit);
  f_units.clear();
  f_bits = 0;
}

void CSoundEffects::Set(int bits) {
  Clear();
  f_bits = bits;
  // Zero or negative bits leave the chain empty.
  if (bits <= 0) return;
  for (int bit : kChainOrder) {
    // Bits past the send limit are dropped, so earlier ones in chain order win; a unit that fails
    // to create just skips its bit.
    if (!(bits & bit) || int(f_units.size()) >= AudioMaxSends()) continue;
    RUnit u;
    u.bit = bit;
    u.unit = AudioEffectCreate(DeviceEffect(bit));
    if (!u.unit) continue;
    // Equalizer, compressor and distortion are inserts, which replace the dry sound instead of
    // adding to it.
    u.insert = bit == SOUND_FX_EQUALIZER || bit == SOUND_FX_COMPRESSOR || bit == SOUND_FX_DISTORTION;
    f_units.push_back(u);
  }
  // Every effect starts from its defaults.
  SetChorus(kChorusDefaults);
  SetFlanger(kFlangerDefaults);
  SetEcho(kEchoDefaults);
  SetGargle(kGargleDefaults);
  SetEqualizer(kEqualizerDefaults);
  SetCompressor(kCompressorDefaults);
  SetReverb(kReverbDefaults);
  if (RUnit* compressor = Find(SOUND_FX_COMPRESSOR))
    AudioEffectSet(compressor->unit, TAudioParam::CompressorOn, 1.0f);
  Refresh();
}

std::vector<double> CSoundEffects::Params(int bit) const {
  for (const RUnit& u : f_units)
    if (u.bit == bit) return u.params;
  return {};
}

CSoundEffects::RUnit* CSoundEffects::Find(int bit) {
  for (RUnit& u : f_units)
    if (u.bit == bit) return &u;
  return nullptr;
}

// Insert effects share the sound between them; the untouched sound goes on
// only when there is none.
void CSoundEffects::Refresh() {
  // Each insert gets an equal share: two inserts with wet 1 each get gain 0.5. The share is only
  // computed for inserts, so the count is at least 1 when it is used.
  int inserts = int(std::count_if(f_units.begin(), f_units.end(), [](const RUnit& u) { return u.insert; }));
  for (RUnit& u : f_units) {
    double share = u.insert ? 1.0 / inserts : 1.0;
    AudioEffectSetGain(u.unit, float(u.wet * share));
  }
}

bool CSoundEffects::SetChorus(const RChorusParams& p) {
  RUnit* u = Find(SOUND_FX_CHORUS);
  // A delay of up to 20 ms passes the check, but the device gets at most 16 ms.
  if (!u || !ValidModulation(p, 20)) return false;
  ApplyModulation(u->unit, p, 16);
  // A wetDryMix of 50 gives wet 0.5 and a dry share of 0.5.
  u->wet = p.wetDryMix / 100;
  u->dryShare = 1 - u->wet;
  u->params = {p.wetDryMix, p.depth, p.feedback, p.frequency, double(p.waveform), p.delay, double(p.phase)};
  Refresh();
  return true;
}

bool CSoundEffects::SetFlanger(const RChorusParams& p) {
  RUnit* u = Find(SOUND_FX_FLANGER);
  if (!u || !ValidModulation(p, 4)) return false;
  ApplyModulation(u->unit, p, 4);
  u->wet = p.wetDryMix / 100;
  u->dryShare = 1 - u->wet;
  u->params = {p.wetDryMix, p.depth, p.feedback, p.frequency, double(p.waveform), p.delay, double(p.phase)};
  Refresh();
  return true;
}

bool CSoundEffects::SetCompressor(const RCompressorParams& p) {
  RUnit* u = Find(SOUND_FX_COMPRESSOR);
  if (!u || !In(p.gain, -60, 60) || !In(p.attack, 0.01, 500) || !In(p.release, 50, 3000) ||
      !In(p.threshold, -60, 0) || !In(p.ratio, 1, 100) || !In(p.predelay, 0, 4))
    return false;
  // The device compressor has fixed timing; only the make-up gain carries
  // over, and never above unity.
  u->wet = std::min(DecibelGain(p.gain), 1.0);
  u->dryShare = 0;
  u->params = {p.gain, p.attack, p.release, p.threshold, p.ratio, p.predelay};
  Refresh();
  return true;
}

bool CSoundEffects::SetEcho(const REchoParams& p) {
  RUnit* u = Find(SOUND_FX_ECHO);
  if (!u || !In(p.wetDryMix, 0, 100) || !In(p.feedback, 0, 100) || !In(p.leftDelay, 1, 2000) ||
      !In(p.rightDelay, 1, 2000) || !In(p.panDelay, 0, 1))
    return false;
  ApplyEcho(u->unit, p);
  u->wet = p.wetDryMix / 100;
  u->dryShare = 1 - u->wet;
  u->params = {p.wetDryMix, p.feedback, p.leftDelay, p.rightDelay, double(p.panDelay)};
  Refresh();
  return true;
}

bool CSoundEffects::SetGargle(const RGargleParams& p) {
  RUnit* u = Find(SOUND_FX_GARGLE);
  if (!u || !In(p.rateHz, 1, 1000) || !In(p.waveShape, 0, 1)) return false;
  ApplyGargle(u->unit, p);
  // Wet and dry are each half, as the gargle note above explains.
  u->wet = 0.5;
  u->dryShare = 0.5;
  u->params = {double(p.rateHz), double(p.waveShape)};
  Refresh();
  return true;
}

bool CSoundEffects::SetEqualizer(const REqualizerParams& p) {
  RUnit* u = Find(SOUND_FX_EQUALIZER);
  if (!u || !In(p.centre, 80, 16000) || !In(p.bandwidth, 1, 36) || !In(p.gain, -15, 15)) return false;
  ApplyEqualizer(u->unit, p);
  u->wet = 1;
  u->dryShare = 0;
  u->params = {p.centre, p.bandwidth, p.gain};
  Refresh();
  return true;
}

bool CSoundEffects::SetReverb(const RReverbParams& p) {
  RUnit* u = Find(SOUND_FX_REVERB);
  if (!u || !In(p.inGain, -96, 0) || !In(p.reverbMix, -96, 0) || !In(p.reverbTime, 0.001, 3000) ||
      !In(p.highFreqRatio, 0.001, 0.999))
    return false;
  ApplyReverb(u->unit, p);
  // Example: inGain 0 and reverbMix -20 give wet 0.1 and a dry share of 1.
  u->wet = DecibelGain(p.inGain) * DecibelGain(p.reverbMix);
  u->dryShare = DecibelGain(p.inGain);
  u->params = {p.inGain, p.reverbMix, p.reverbTime, p.highFreqRatio};
  Refresh();
  return true;
}

void CSoundEffects::Route(TAudioId voice) const {
  std::vector<TAudioId> units;
  double dry = 1.0;
  for (const RUnit& u : f_units) {
    units.push_back(u.unit);
    // Any insert zeroes the dry path; otherwise the dry shares multiply, so echo and chorus at 50
    // each give 0.25.
    dry *= u.insert ? 0.0 : u.dryShare;
  }
  // Every unit, inserts included, is attached to the voice as a send.
  AudioVoiceSetSends(voice, units.data(), int(units.size()));
  AudioVoiceSetDryGain(voice, float(dry));
}

// Lists the bits of the units actually created, in chain order.
std::vector<int> CSoundEffects::Chain() const {
  std::vector<int> chain;
  for (const RUnit& u : f_units) chain.push_back(u.bit);
  return chain;
}
