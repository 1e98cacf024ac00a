/*
 * Three constant tables hold the dialogs' English wording, and three functions give them out as
 * spans. A text's number is its position in its table, and the same number means different texts
 * in different tables. The effect catalogue refers to titles and descriptions by these numbers,
 * and FormTexts hands the number to an installed text source together with the English wording. So
 * texts may be reworded freely, but moving, inserting or removing one shifts the number of each
 * text after it.
 */
#include "chimesmith/effects/EffectTexts.h"

namespace effects {
namespace {

// The numbers in the comments are labels for the reader and the compiler does not check them.
// Adjacent string literals are joined, so a comma lost between two entries would merge them and
// shift the rest without an error. The empty entries hold their places for the same reason.
// Descriptions 40 to 42 follow pass-filter kinds 1 to 3, and 43 and 44 follow shelf-filter kinds 1
// and 2; the catalogue names just the first of each group. Texts 50 and 51 contain %1, which
// FormTexts leaves unfilled, so a file name has to be put in afterwards.
const char* const kEffectForm[] = {
    /* 0 */ "Stop",
    /* 1 */ "Preview",
    /* 2 */ "Amplify",
    /* 3 */ "Fade In/Fade Out",
    /* 4 */ "Normalize",
    /* 5 */ "Compressor",
    /* 6 */ "Expander",
    /* 7 */ "Flanger",
    /* 8 */ "Chorus",
    /* 9 */ "Delay",
    /* 10 */ "Phaser",
    /* 11 */ "Vibrato",
    /* 12 */ "Reverb",
    /* 13 */ "Time Stretch",
    /* 14 */ "Pitch Shift",
    /* 15 */ "",
    /* 16 */ "",
    /* 17 */ "Notch Filter",
    /* 18 */ "Noise Remover",
    /* 19 */ "Low/High/Band Pass Filters",
    /* 20 */ "Low/High Shelf Filters",
    /* 21 */ "Peak EQ Filter",
    /* 22 */ "Deg",
    /* 23 */ "",
    /* 24 */ "",
    /* 25 */ "Decreases or increases sound volume. Use this effect if the loudness of the sound too quiet or too loud.",
    /* 26 */ "Increases or decreases sound volume gradually",
    /* 27 */
    "Evens the level of the sound.  It increases or decreases the sound in the selected volume range, in "
    "other words the maximal volume is fixed. This effect usually uses for the microphone recordings.",
    /* 28 */
    "Reduces dynamic range. It makes loud sounds quieter, quiet sounds louder. For example, this effect "
    "allows to make the loudness of the whispering and shouting peoples are equal or similar. It is "
    "recommended to use Amplify to restore maximal volume of the music after this effect was applied.",
    /* 29 */
    "Expands dynamic range change. It makes quiet sounds quieter, loud sounds louder. It is an antipode "
    "of the Compressor effect. Usually it is used to remove the noises from the microphone recordings. It "
    "is recommended to use Amplify to restore maximal volume of the music after this effect was applied.",
    /* 30 */
    "Adds the echo to the music, changing the sound frequency of the repeated music. For example, this "
    "effect can add the metal rattle to the music (if the sound frequency was raised).",
    /* 31 */ "The music will be heard like the chorus performs it.",
    /* 32 */ "Repeats the sound after the selected delay. It is the same as the echo effect.",
    /* 33 */
    "It is an advanced type of the Flanger effect. It adds the echo to the music, changing the phase of "
    "the repeated sound. Phaser is a popular effect for electric guitar. It is often used in psychedelic "
    "music.",
    /* 34 */ "Adds the sound vibration.",
    /* 35 */ "This effect emulates sound in the different types of quarters such as hall or bathroom.",
    /* 36 */ "Accelerates or decelerates sound. The music will play faster or slower.",
    /* 37 */
    "Changes the timbre of voice and music. Allows to convert bass voice to whining of mosquitoes and "
    "vice versa. Usually it is used for the animated film postsynchronization.",
    /* 38 */
    "Removes the network system noise (electric crackling noise). This noise appears in the electric "
    "wires. Usually it is about 50 Hz.",
    /* 39 */
    "Removes the noise, makes the sound smoother. Use this effect accurately; try the different "
    "parameters to select the optimal for your music.",
    /* 40 */
    "A filter with a characteristic that allows all frequencies below a specified frequency to pass and "
    "deplete all frequencies above. The filter is useful if the effective signal is low when the "
    "specified frequency. And if the audio higher than the frequency is noise. Use the filter to cut "
    "this noise.",
    /* 41 */
    "The filter passes the frequencies higher than the specified, and depletes the frequencies lower "
    "(bass). Use it if the sound is muffled because of the music has too much bass sounds.",
    /* 42 */
    "A filter that passes frequencies between two limits. Has the same effect as the Low Pass Filter "
    "and the High Pass Filter together.",
    /* 43 */
    "A filter smoothly increases or decreases the volume of the frequencies lower than the specified "
    "shelf. You can use this filter to bring it up, if the bass is a weak. Also it is usually used to "
    "reduce the rumble noise caused by microphone stands and other low end sources.",
    /* 44 */
    "A filter smoothly increases or decreases the volume of the frequencies higher than the specified "
    "shelf. It is usually used in the mid-high and high range of the audible spectrum. It can be used to "
    "brighten up a track - If a music seems muffled, you can use a this filter to add high frequency. "
    "And you can use this filter to reduce the noise.",
    /* 45 */
    "A filter increases or decreases the frequencies around the specified value of the frequency. It can "
    "be used to cut/boost a very precise frequency. Usually utilized in the middle of the frequency "
    "range.",
    /* 46 */ "A preset with this name already exists. Do you want to replace its values?",
    /* 47 */ "Do you want to delete the selected preset?",
    /* 48 */ "The preview of the effect could not be started.",
    /* 49 */ "The preset holds fewer values than the effect needs; the missing ones were set to their defaults.",
    /* 50 */
    "The presets file could not be read and was replaced by an empty one. The old file was kept as "
    "\"%1\".",
    /* 51 */ "The presets file \"%1\" cannot be written. Presets made now are kept until the program ends.",
};

// The catalogue's two simple effects point here: Reverse uses title 2 and description 4, Invert
// title 3 and description 5. Texts 0, 1 and 6 repeat the wording of 0, 1 and 48 in the table
// above, so a change to one of them usually belongs in both tables.
const char* const kSimpleEffect[] = {
    /* 0 */ "Stop",
    /* 1 */ "Preview",
    /* 2 */ "Reverse",
    /* 3 */ "Invert",
    /* 4 */
    "Reverses the sound. You can reverse the sound, apply Delay effect and reverse the sound again. The "
    "result sound will have the unusual echo which will be heard before the general sound.",
    /* 5 */ "Inverts the sound horizontally. Usually this effect is not used as an independent action.",
    /* 6 */ "The preview of the effect could not be started.",
};

// Number 0 is empty but must stay, because the messages start at 1 and the titles at 3.
const char* const kNewPreset[] = {
    /* 0 */ "",
    /* 1 */ "Preset name is empty. Set name.",
    /* 2 */ "Name is empty. Set name.",
    /* 3 */ "Add Preset",
    /* 4 */ "Add to Favorite",
};

}  // namespace

// The span takes its length from the array, so an entry added at the end is counted without
// further changes. The texts have static storage: callers may keep the pointers and must not free
// them.
std::span<const char* const> EffectFormEnglish() { return kEffectForm; }
// Numbers from this table must not be looked up in EffectFormEnglish: 4 is the description of
// Reverse here and the title "Normalize" there.
std::span<const char* const> SimpleEffectEnglish() { return kSimpleEffect; }
// Holds no null entries, like the other two, so its length is also the count of usable texts.
std::span<const char* const> NewPresetEnglish() { return kNewPreset; }

}  // namespace effects
