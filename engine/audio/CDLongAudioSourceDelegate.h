#pragma once
// Told about a long source's file changing and its playback finishing. Both
// have empty defaults: an observer implements only what it needs.

class CDLongAudioSource;

class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* /*audioSource*/) {}
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* /*audioSource*/) {}
};
