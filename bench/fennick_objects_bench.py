"""Benchmark of the fennick open-model objects against the same classes written plainly in Python.

100,000 objects of check models (concrete and reinforcement materials with thermal states and
dependent parameters, parameter sections and component sections with components, reinforced
sections with two bar layers of four bars, a single bar and a stirrup with an arc, check members,
check sections with four extremes of ULS, SLS and fatigue loadings, member data with calculation
setups and exposure classes, project data and code settings) are constructed, serialised, and
both, per class and in total; the creation methods are timed alone, and `create_bar_layer` on
1,000 bars. The reference classes below have the same conversions, checks and keys, and the
outputs of both sides are checked equal first.

Run:  python bench/fennick_objects_bench.py [--objects 100000] [--repeat 5]
"""

import abc
import argparse
import datetime
import enum

import tarnel.external.fennick.objects as fo
from timing import in_turns, without_gc

# --- The reference: the same behaviour written plainly in Python ------------------------------
# The enumerations are the kit's own (plain Enum classes either way).


def _check_str(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class _OpenObject(abc.ABC):
    @abc.abstractmethod
    def __init__(self) -> None:
        pass

    @abc.abstractmethod
    def _serialize(self) -> dict:
        return {}


class _OpenElementId(abc.ABC):
    def __init__(self, id_):
        self._id = id_

    @property
    def id(self):
        return self._id

    def _serialize(self):
        return {"id": self._id}


class _ReferenceElement:
    def __init__(self, id_, type_name):
        _check_str("type_name", type_name)
        self._id = id_
        self._type_name = type_name

    @property
    def id(self):
        return self._id

    def _serialize(self):
        return {"type_name": self._type_name, "id": self._id}


class ProjectData(_OpenObject):
    def __init__(self, *, national_annex=None, fatigue_check=False, name=None, number=None,
                 description=None, author=None, date=None, design_working_life=None):
        for key, value in (("name", name), ("number", number), ("description", description),
                           ("author", author)):
            _check_str(key, value)
        super().__init__()
        self.national_annex = national_annex
        self.fatigue_check = fatigue_check
        self.name = name
        self.number = number
        self.description = description
        self.author = author
        self.date = date
        self.design_working_life = design_working_life

    def _serialize(self):
        out = {}
        if self.name is not None:
            out["name"] = self.name
        if self.number is not None:
            out["number"] = self.number
        if self.description is not None:
            out["description"] = self.description
        if self.author is not None:
            out["author"] = self.author
        if self.date is not None:
            out["date"] = self.date.strftime("%Y-%m-%d")
        if self.national_annex is not None:
            out["national_annex"] = self.national_annex
        if self.fatigue_check is not None:
            out["fatigue_check"] = self.fatigue_check
        if self.design_working_life is not None:
            out["design_working_life"] = self.design_working_life
        return out


class CodeSettings(_OpenObject):
    def __init__(self, *, evaluation_interaction_diagram=None, theta=None, theta_min=None,
                 theta_max=None, n_cycles_fatigue=None, no_resistance_concrete_tension_1d=None,
                 type_sls_calculation=None):
        super().__init__()
        self.evaluation_interaction_diagram = evaluation_interaction_diagram
        self.theta = theta
        self.theta_min = theta_min
        self.theta_max = theta_max
        self.n_cycles_fatigue = n_cycles_fatigue
        self.no_resistance_concrete_tension_1d = no_resistance_concrete_tension_1d
        self.type_sls_calculation = type_sls_calculation

    def _serialize(self):
        out = {}
        if self.evaluation_interaction_diagram is not None:
            out["evaluation_interaction_diagram"] = self.evaluation_interaction_diagram
        if self.theta is not None:
            out["theta"] = float(self.theta) * 0.017453292519943295
        if self.theta_min is not None:
            out["theta_min"] = float(self.theta_min) * 0.017453292519943295
        if self.theta_max is not None:
            out["theta_max"] = float(self.theta_max) * 0.017453292519943295
        if self.n_cycles_fatigue is not None:
            out["n_cycles_fatigue"] = self.n_cycles_fatigue
        if self.no_resistance_concrete_tension_1d is not None:
            out["no_resistance_concrete_tension_1d"] = self.no_resistance_concrete_tension_1d
        if self.type_sls_calculation is not None:
            out["type_sls_calculation"] = self.type_sls_calculation
        return out


class CheckMember(_OpenElementId, abc.ABC):
    @abc.abstractmethod
    def __init__(self, id_):
        super().__init__(id_)


class CheckMember1D(CheckMember):
    def __init__(self, id_, name):
        _check_str("name", name)
        super().__init__(id_)
        self.name = name

    def _serialize(self):
        out = dict(super()._serialize())
        out["name"] = self.name
        return out


class ThermalState(_OpenObject):
    def __init__(self, expansion=fo.ThermalStateType.NONE, conductivity=fo.ThermalStateType.NONE,
                 specific_heat=fo.ThermalStateType.NONE, stress_strain=fo.ThermalStateType.NONE,
                 strain=fo.ThermalStateType.NONE):
        super().__init__()
        self._expansion = expansion
        self._conductivity = conductivity
        self._specific_heat = specific_heat
        self._stress_strain = stress_strain
        self._strain = strain

    def _serialize(self):
        return {"expansion": self._expansion, "conductivity": self._conductivity,
                "specific_heat": self._specific_heat, "stress_strain": self._stress_strain,
                "strain": self._strain}


class _Material(_OpenElementId, abc.ABC):
    @abc.abstractmethod
    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                 thermal_expansion, thermal_conductivity, is_default, order_in_code,
                 thermal_state):
        e_modulus, g_modulus, poisson = float(e_modulus), float(g_modulus), float(poisson)
        unit_mass, specific_heat = float(unit_mass), float(specific_heat)
        thermal_expansion, thermal_conductivity = (float(thermal_expansion),
                                                   float(thermal_conductivity))
        _check_str("name", name)
        super().__init__(id_)
        self._name = name
        self._e_modulus = e_modulus
        self._g_modulus = g_modulus
        self._poisson = poisson
        self._unit_mass = unit_mass
        self._specific_heat = specific_heat
        self._thermal_expansion = thermal_expansion
        self._thermal_conductivity = thermal_conductivity
        self._is_default = is_default
        self._order_in_code = order_in_code
        self._thermal_state = thermal_state

    def _serialize(self):
        out = dict(super()._serialize())
        out["name"] = self._name
        out["e_modulus"] = self._e_modulus
        out["g_modulus"] = self._g_modulus
        out["poisson"] = self._poisson
        out["unit_mass"] = self._unit_mass
        out["specific_heat"] = self._specific_heat
        out["thermal_expansion"] = self._thermal_expansion
        out["thermal_conductivity"] = self._thermal_conductivity
        out["is_default"] = self._is_default
        out["order_in_code"] = self._order_in_code
        out["thermal_state"] = self._thermal_state
        return out


class MatReinforcement(_Material, abc.ABC):
    @abc.abstractmethod
    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                 thermal_expansion, thermal_conductivity, is_default, order_in_code,
                 thermal_state, bar_surface):
        super().__init__(id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                         thermal_expansion, thermal_conductivity, is_default, order_in_code,
                         thermal_state)
        self._bar_surface = bar_surface

    def _serialize(self):
        out = dict(super()._serialize())
        out["bar_surface"] = self._bar_surface
        return out


class MatReinforcementEc2(MatReinforcement):
    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                 thermal_expansion, thermal_conductivity, is_default, order_in_code,
                 thermal_state, bar_surface, fyk, ftk_by_fyk, epsuk, ftk, class_, type_,
                 fabrication, diagram_type):
        fyk, ftk_by_fyk, epsuk, ftk = float(fyk), float(ftk_by_fyk), float(epsuk), float(ftk)
        super().__init__(id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                         thermal_expansion, thermal_conductivity, is_default, order_in_code,
                         thermal_state, bar_surface)
        self._fyk = fyk
        self._ftk_by_fyk = ftk_by_fyk
        self._epsuk = epsuk
        self._ftk = ftk
        self._class = class_
        self._type = type_
        self._fabrication = fabrication
        self._diagram_type = diagram_type

    def _serialize(self):
        out = dict(super()._serialize())
        out["fyk"] = self._fyk
        out["ftk_by_fyk"] = self._ftk_by_fyk
        out["epsuk"] = self._epsuk
        out["ftk"] = self._ftk
        out["class"] = self._class
        out["type"] = self._type
        out["fabrication"] = self._fabrication
        out["diagram_type"] = self._diagram_type
        return out


class MatConcrete(_Material, abc.ABC):
    @abc.abstractmethod
    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                 thermal_expansion, thermal_conductivity, is_default, order_in_code,
                 thermal_state):
        super().__init__(id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                         thermal_expansion, thermal_conductivity, is_default, order_in_code,
                         thermal_state)


class ConcDependentParams(_OpenObject):
    def __init__(self, E_cm, eps_c1, eps_c2, eps_c3, eps_cu1, eps_cu2, eps_cu3, F_ctm,
                 F_ctk_0_05, F_ctk_0_95, n_factor, F_cm):
        super().__init__()
        self._E_cm = float(E_cm)
        self._eps_c1 = float(eps_c1)
        self._eps_c2 = float(eps_c2)
        self._eps_c3 = float(eps_c3)
        self._eps_cu1 = float(eps_cu1)
        self._eps_cu2 = float(eps_cu2)
        self._eps_cu3 = float(eps_cu3)
        self._F_ctm = float(F_ctm)
        self._F_ctk_0_05 = float(F_ctk_0_05)
        self._F_ctk_0_95 = float(F_ctk_0_95)
        self._n_factor = float(n_factor)
        self._F_cm = float(F_cm)

    def _serialize(self):
        return {"Ecm": self._E_cm, "Epsc1": self._eps_c1, "Epsc2": self._eps_c2,
                "Epsc3": self._eps_c3, "Epscu1": self._eps_cu1, "Epscu2": self._eps_cu2,
                "Epscu3": self._eps_cu3, "Fctm": self._F_ctm, "Fctk_0_05": self._F_ctk_0_05,
                "Fctk_0_95": self._F_ctk_0_95, "NFactor": self._n_factor, "Fcm": self._F_cm}


class MatConcreteEc2(MatConcrete):
    def __init__(self, id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                 thermal_expansion, thermal_conductivity, is_default, order_in_code,
                 thermal_state, fck, stone_diameter, cement_class, aggregate_type, diagram_type,
                 silica_fume, plain_concrete_diagram, dep_params=None):
        fck, stone_diameter = float(fck), float(stone_diameter)
        super().__init__(id_, name, e_modulus, g_modulus, poisson, unit_mass, specific_heat,
                         thermal_expansion, thermal_conductivity, is_default, order_in_code,
                         thermal_state)
        self._fck = fck
        self._stone_diameter = stone_diameter
        self._cement_class = cement_class
        self._aggregate_type = aggregate_type
        self._diagram_type = diagram_type
        self._silica_fume = silica_fume
        self._plain_concrete_diagram = plain_concrete_diagram
        self._dep_params = dep_params

    def _serialize(self):
        out = dict(super()._serialize())
        out["fck"] = self._fck
        out["stone_diameter"] = self._stone_diameter
        out["cement_class"] = self._cement_class
        out["aggregate_type"] = self._aggregate_type
        out["diagram_type"] = self._diagram_type
        out["silica_fume"] = self._silica_fume
        out["plain_concrete_diagram"] = self._plain_concrete_diagram
        out["dep_params"] = self._dep_params
        return out


class CrossSection(_OpenElementId, abc.ABC):
    @abc.abstractmethod
    def __init__(self, id_, name):
        _check_str("name", name)
        super().__init__(id_)
        self._name = name

    def _serialize(self):
        out = dict(super()._serialize())
        out["name"] = self._name
        return out


class CrossSectionParameter(CrossSection):
    def __init__(self, id_, name, cross_section_type, material, **parameters):
        _check_str("name", name)
        super().__init__(id_, name)
        self._cross_section_type = cross_section_type
        self._material = material
        self._parameters = parameters

    def _serialize(self):
        out = dict(super()._serialize())
        out["cross_section_type"] = self._cross_section_type
        out["material"] = self._material
        out["parameters"] = self._parameters
        return out


class CrossSectionComponent(CrossSection):
    def __init__(self, id_, name):
        _check_str("name", name)
        super().__init__(id_, name)
        self._components = []

    def create_component(self, outline, material, *, openings=None):
        link = _ReferenceElement(material.id, "MatConcrete")
        self._components.append(
            _CssComponent(len(self._components) + 1, link, outline, openings))

    def _serialize(self):
        out = dict(super()._serialize())
        out["components"] = self._components
        return out


class _CssComponent(_OpenElementId):
    def __init__(self, id_, material, outline, openings):
        super().__init__(id_)
        if len(outline) < 3:
            raise ValueError("'outline' of subcomponent of CrossSectionComponent should have at "
                             "least three points")
        for opening in openings or ():
            if len(opening) < 3:
                raise ValueError("'openings' of subcomponent of CrossSectionComponent should "
                                 "have at least three points")
        self._material = material
        self._outline = outline
        self._openings = openings

    def _serialize(self):
        out = dict(super()._serialize())
        out["material"] = self._material
        out["outline"] = self._outline
        out["openings"] = self._openings
        return out


class ReinforcedBar(_OpenObject):
    def __init__(self, coordinates, diameter, material):
        diameter = float(diameter)
        super().__init__()
        self._coordinates = coordinates
        self._diameter = diameter
        self._material = material

    @property
    def coordinates(self):
        return self._coordinates

    @property
    def diameter(self):
        return self._diameter

    @property
    def material_id(self):
        return self._material.id

    def _serialize(self):
        return {"coordinates": self._coordinates, "diameter": self._diameter,
                "material": self._material}


class Stirrup(_OpenObject):
    def __init__(self, points, diameter, material, distance, shear_check=None,
                 torsion_check=None, mandrel_diameter_factor=None, anchorage_length=None):
        diameter, distance = float(diameter), float(distance)
        super().__init__()
        if not isinstance(points[0][0], (int, float)):
            raise ValueError("First entry of 'points' is the start-point and must be of type "
                             "Tuple[float, float].")
        self._points = list(points)
        self.diameter = diameter
        self._material = material
        self.distance = distance
        self._shear_check = shear_check
        self._torsion_check = torsion_check
        self._mandrel_diameter_factor = mandrel_diameter_factor
        self._anchorage_length = anchorage_length

    @property
    def points(self):
        return list(self._points)

    @property
    def material_id(self):
        return self._material.id

    @property
    def shear_check(self):
        return self._shear_check or False

    @property
    def torsion_check(self):
        return self._torsion_check or False

    @property
    def mandrel_diameter_factor(self):
        return self._mandrel_diameter_factor or 1.0

    @property
    def anchorage_length(self):
        return self._anchorage_length or 0.0

    def _serialize(self):
        out = {"points": self._points, "diameter": self.diameter, "material": self._material,
               "distance": self.distance}
        if self._shear_check is not None:
            out["shear_check"] = self._shear_check
        if self._torsion_check is not None:
            out["torsion_check"] = self._torsion_check
        if self._mandrel_diameter_factor is not None:
            out["mandrel_diameter_factor"] = self._mandrel_diameter_factor
        if self._anchorage_length is not None:
            out["anchorage_length"] = self._anchorage_length
        return out


class ReinforcedCrossSection(_OpenElementId):
    def __init__(self, id_, name, cross_section, bars=None, stirrups=None):
        _check_str("name", name)
        super().__init__(id_)
        self._name = name
        self._cross_section = cross_section
        self._bars = [] if bars is None else list(bars)
        self._stirrups = [] if stirrups is None else list(stirrups)

    @property
    def bars(self):
        return list(self._bars)

    @property
    def stirrups(self):
        return list(self._stirrups)

    def create_bar(self, coordinates, diameter, material):
        diameter = float(diameter)
        link = _ReferenceElement(material.id, "MatReinforcement")
        self._bars.append(ReinforcedBar(coordinates, diameter, link))

    def create_bar_layer(self, *, origin, diameter, material, number_of_bars, delta_y=None,
                         delta_z=None):
        diameter = float(diameter)
        if number_of_bars < 2:
            raise ValueError("'number_of_bars' should be > 1")
        if delta_y is None and delta_z is None:
            raise ValueError("Either 'delta_y' or 'delta_z' should be defined")
        link = _ReferenceElement(material.id, "MatReinforcement")
        step_y = 0.0 if delta_y is None else delta_y / (number_of_bars - 1)
        step_z = 0.0 if delta_z is None else delta_z / (number_of_bars - 1)
        self._bars.extend([
            ReinforcedBar((origin[0] + step_y * i, origin[1] + step_z * i), diameter, link)
            for i in range(number_of_bars)])

    def create_stirrup(self, points, diameter, material, distance, shear_check=None,
                       torsion_check=None, mandrel_diameter_factor=None, anchorage_length=None):
        diameter, distance = float(diameter), float(distance)
        link = _ReferenceElement(material.id, "MatReinforcement")
        self._stirrups.append(Stirrup(points, diameter, link, distance, shear_check,
                                      torsion_check, mandrel_diameter_factor, anchorage_length))

    def _serialize(self):
        out = dict(super()._serialize())
        out["name"] = self._name
        out["cross_section"] = self._cross_section
        if self._bars:
            out["bars"] = self._bars
        if self._stirrups:
            out["stirrups"] = self._stirrups
        return out


class ResultOfInternalForces(_OpenObject):
    def __init__(self, N=0.0, Qy=0.0, Qz=0.0, Mx=0.0, My=0.0, Mz=0.0):
        N, Qy, Qz, Mx, My, Mz = float(N), float(Qy), float(Qz), float(Mx), float(My), float(Mz)
        super().__init__()
        self._N = N
        self._Qy = Qy
        self._Qz = Qz
        self._Mx = Mx
        self._My = My
        self._Mz = Mz

    def _serialize(self):
        return {"N": self._N, "Qy": self._Qy, "Qz": self._Qz, "Mx": self._Mx, "My": self._My,
                "Mz": self._Mz}


class LoadingULS(_OpenObject):
    def __init__(self, internal_forces, internal_forces_second_order=None,
                 internal_forces_begin=None, internal_forces_end=None,
                 internal_forces_imperfection=None):
        super().__init__()
        self._internal_forces = internal_forces
        self._internal_forces_second_order = internal_forces_second_order
        self._internal_forces_begin = internal_forces_begin
        self._internal_forces_end = internal_forces_end
        self._internal_forces_imperfection = internal_forces_imperfection

    def _serialize(self):
        return {"internal_forces": self._internal_forces,
                "internal_forces_second_order": self._internal_forces_second_order,
                "internal_forces_begin": self._internal_forces_begin,
                "internal_forces_end": self._internal_forces_end,
                "internal_forces_imperfection": self._internal_forces_imperfection}


class LoadingSLS(_OpenObject):
    def __init__(self, internal_forces, internal_forces_imperfection=None):
        super().__init__()
        self._internal_forces = internal_forces
        self._internal_forces_imperfection = internal_forces_imperfection

    def _serialize(self):
        return {"internal_forces": self._internal_forces,
                "internal_forces_imperfection": self._internal_forces_imperfection}


class FatigueLoading(_OpenObject):
    def __init__(self, max_loading, min_loading):
        super().__init__()
        self._max_loading = max_loading
        self._min_loading = min_loading

    def _serialize(self):
        return {"max_loading": self._max_loading, "min_loading": self._min_loading}


class CheckSectionExtreme(_OpenObject):
    @abc.abstractmethod
    def __init__(self, accidental=None, fatigue=None, frequent=None, fundamental=None,
                 characteristic=None, quasi_permanent=None, *, description):
        _check_str("description", description)
        super().__init__()
        self.description = description
        self._accidental = accidental
        self._fatigue = fatigue
        self._frequent = frequent
        self._fundamental = fundamental
        self._characteristic = characteristic
        self._quasi_permanent = quasi_permanent

    def _serialize(self):
        return {"description": self.description, "accidental": self._accidental,
                "fatigue": self._fatigue, "frequent": self._frequent,
                "fundamental": self._fundamental, "characteristic": self._characteristic,
                "quasi_permanent": self._quasi_permanent}


class StandardCheckSectionExtreme(CheckSectionExtreme):
    def __init__(self, *, accidental=None, frequent=None, fundamental=None, characteristic=None,
                 quasi_permanent=None, fatigue=None, description):
        _check_str("description", description)
        super().__init__(accidental=accidental, frequent=frequent, fundamental=fundamental,
                         characteristic=characteristic, quasi_permanent=quasi_permanent,
                         fatigue=fatigue, description=description)


class CheckSection(_OpenElementId, abc.ABC):
    @abc.abstractmethod
    def __init__(self, id_, description, check_member, reinf_section, extremes=None):
        _check_str("description", description)
        super().__init__(id_)
        self._description = description
        self._check_member = check_member
        self._reinf_section = reinf_section
        self._extremes = [] if extremes is None else list(extremes)

    @property
    def extremes(self):
        return list(self._extremes)

    def create_extreme(self, *, description=None, accidental=None, fatigue=None, frequent=None,
                       fundamental=None, characteristic=None, quasi_permanent=None):
        _check_str("description", description)
        if not description:
            description = f"{self._description} - E {len(self._extremes) + 1}"
        self._extremes.append(StandardCheckSectionExtreme(
            accidental=accidental, frequent=frequent, fundamental=fundamental,
            characteristic=characteristic, quasi_permanent=quasi_permanent, fatigue=fatigue,
            description=description))

    def _serialize(self):
        out = dict(super()._serialize())
        out["description"] = self._description
        out["check_member"] = self._check_member
        out["reinf_section"] = self._reinf_section
        if self._extremes:
            out["extremes"] = [(type(e).__name__, e) for e in self._extremes]
        return out


class StandardCheckSection(CheckSection):
    def __init__(self, id_, description, check_member, reinf_section, extremes=None):
        _check_str("description", description)
        super().__init__(id_, description, check_member, reinf_section, extremes)


class CalculationSetup(_OpenObject):
    def __init__(self, *, uls_response=None, uls_diagram=None, uls_shear=None, uls_torsion=None,
                 uls_interaction=None, sls_crack=None, sls_stress_limitation=None,
                 sls_stiffnesses=None, detailing=None, m_n_kappa_diagram=None, fatigue=None,
                 cross_section_characteristics=None):
        super().__init__()
        self._uls_response = uls_response
        self._uls_diagram = uls_diagram
        self._uls_shear = uls_shear
        self._uls_torsion = uls_torsion
        self._uls_interaction = uls_interaction
        self._sls_crack = sls_crack
        self._sls_stress_limitation = sls_stress_limitation
        self._sls_stiffnesses = sls_stiffnesses
        self._detailing = detailing
        self._m_n_kappa_diagram = m_n_kappa_diagram
        self._fatigue = fatigue
        self._cross_section_characteristics = cross_section_characteristics

    def _serialize(self):
        out = {}
        if self._uls_response is not None:
            out["uls_response"] = self._uls_response
        if self._uls_diagram is not None:
            out["uls_diagram"] = self._uls_diagram
        if self._uls_shear is not None:
            out["uls_shear"] = self._uls_shear
        if self._uls_torsion is not None:
            out["uls_torsion"] = self._uls_torsion
        if self._uls_interaction is not None:
            out["uls_interaction"] = self._uls_interaction
        if self._sls_crack is not None:
            out["sls_crack"] = self._sls_crack
        if self._sls_stress_limitation is not None:
            out["sls_stress_limitation"] = self._sls_stress_limitation
        if self._sls_stiffnesses is not None:
            out["sls_stiffnesses"] = self._sls_stiffnesses
        if self._detailing is not None:
            out["detailing"] = self._detailing
        if self._m_n_kappa_diagram is not None:
            out["m_n_kappa_diagram"] = self._m_n_kappa_diagram
        if self._fatigue is not None:
            out["fatigue"] = self._fatigue
        if self._cross_section_characteristics is not None:
            out["cross_section_characteristics"] = self._cross_section_characteristics
        return out


class ConcreteMemberData(_OpenObject, abc.ABC):
    @abc.abstractmethod
    def __init__(self, element, member_type, two_way_slab_type, calculation_setup=None):
        super().__init__()
        self._element = element
        self._member_type = member_type
        self._two_way_slab_type = two_way_slab_type
        self._calculation_setup = calculation_setup or CalculationSetup()

    def _serialize(self):
        return {"element": self._element, "member_type": self._member_type,
                "two_way_slab_type": self._two_way_slab_type,
                "calculation_setup": self._calculation_setup}


class ExposureClassesDataEc2(_OpenObject):
    def __init__(self, *, carbonation=None, chlorides=None, chlorides_from_sea=None,
                 freeze_attack=None, chemical_attack=None):
        super().__init__()
        self._carbonation = carbonation
        self._chlorides = chlorides
        self._chlorides_from_sea = chlorides_from_sea
        self._freeze_attack = freeze_attack
        self._chemical_attack = chemical_attack

    def _serialize(self):
        out = {}
        if self._carbonation:
            out["carbonation"] = self._carbonation
        if self._chlorides:
            out["chlorides"] = self._chlorides
        if self._chlorides_from_sea:
            out["chlorides_from_sea"] = self._chlorides_from_sea
        if self._freeze_attack:
            out["freeze_attack"] = self._freeze_attack
        if self._chemical_attack:
            out["chemical_attack"] = self._chemical_attack
        return out


class ConcreteMemberDataEc2(ConcreteMemberData):
    def __init__(self, element, member_type, two_way_slab_type, calculation_setup=None,
                 coeff_kx_for_wmax=None, exposure_class_data=None, creep_coefficient=None,
                 relative_humidity=None):
        super().__init__(element, member_type, two_way_slab_type, calculation_setup)
        self._coeff_kx_for_wmax = coeff_kx_for_wmax
        self._exposure_class_data = exposure_class_data or ExposureClassesDataEc2()
        self._creep_coefficient = creep_coefficient
        self._relative_humidity = relative_humidity

    def _serialize(self):
        out = dict(super()._serialize())
        out["exposure_class_data"] = self._exposure_class_data
        if self._coeff_kx_for_wmax is not None:
            out["coeff_kx_for_wmax"] = self._coeff_kx_for_wmax
        if self._creep_coefficient is not None:
            out["creep_coefficient"] = self._creep_coefficient
        if self._relative_humidity is not None:
            out["relative_humidity"] = self._relative_humidity
        return out


class Reference:
    """The reference classes under the kit's names, with the kit's enumerations."""


for _name, _value in list(globals().items()):
    if isinstance(_value, type) and _name != "Reference" and issubclass(
            _value, (_OpenObject, _OpenElementId, _ReferenceElement)):
        setattr(Reference, _name, _value)
for _name, _value in vars(fo).items():
    if isinstance(_value, type) and issubclass(_value, enum.Enum):
        setattr(Reference, _name, _value)

# --- The model --------------------------------------------------------------------------------

OUTLINE = [(0.0, 0.0), (0.3, 0.0), (0.3, 0.5), (0.0, 0.5)]
OPENING = [(0.1, 0.1), (0.2, 0.1), (0.2, 0.2)]
STIRRUP = [(0.03, 0.03), (0.27, 0.03), ((0.27, 0.47), (0.3, 0.25)), (0.03, 0.47), (0.03, 0.03)]


def materials(ns, i):
    """A concrete with dependent parameters and a reinforcement, each with its thermal state."""
    concrete = ns.MatConcreteEc2(
        i, "C30/37", 33000000000.0, 13750000000.0, 0.2, 2500, 0.6, 1e-05, 45, False, 1,
        ns.ThermalState(), 30000000.0, 0.016, ns.ConcCementClass.R,
        ns.ConcAggregateType.QUARTZITE, ns.ConcDiagramType.BILINEAR, False, False,
        ns.ConcDependentParams(33000, 0.0022, 0.002, 0.00175, 0.0035, 0.0035, 0.0035, 2.9, 2.0,
                               3.8, 2, 38))
    steel = ns.MatReinforcementEc2(
        i, "B 500B", 200000000000.0, 80000000000.0, 0.3, 7850, 0.6, 1.2e-05, 45, False, 1,
        ns.ThermalState(ns.ThermalStateType.CODE), ns.BarSurface.RIBBED, 500000000, 1.08, 0.05,
        540000000.0, ns.ReinfClass.B, ns.ReinfType.BARS, ns.ReinfFabrication.HOT_ROLLED,
        ns.ReinfDiagramType.BILINEAR_INCLINED)
    return concrete, steel


def sections(ns, i, concrete, steel):
    parameter = ns.CrossSectionParameter(2 * i - 1, "R", ns.CrossSectionType.RECT,
                                         ns._ReferenceElement(concrete.id, "MatConcrete"),
                                         Width=0.3, Height=0.5)
    component = ns.CrossSectionComponent(2 * i, "G")
    component.create_component(OUTLINE, concrete, openings=[OPENING])
    component.create_component(OPENING, concrete)
    reinforced = ns.ReinforcedCrossSection(i, f"R{i}",
                                           ns._ReferenceElement(parameter.id, "CrossSection"))
    reinforced.create_bar_layer(origin=(0.05, 0.05), diameter=0.016, material=steel,
                                number_of_bars=4, delta_y=0.2)
    reinforced.create_bar_layer(origin=(0.05, 0.45), diameter=0.012, material=steel,
                                number_of_bars=4, delta_y=0.2, delta_z=0.0)
    reinforced.create_stirrup(STIRRUP, 0.008, steel, 0.2, shear_check=True,
                              mandrel_diameter_factor=4.0)
    return parameter, component, reinforced


def check(ns, i, reinforced):
    member = ns.CheckMember1D(i, f"M{i}")
    section = ns.StandardCheckSection(i, f"S{i}", ns._ReferenceElement(member.id, "CheckMember"),
                                      ns._ReferenceElement(reinforced.id,
                                                           "ReinforcedCrossSection"))
    forces = ns.ResultOfInternalForces(-100000.0, 0, 20000.0, 0, 150000.0, 0)
    uls = ns.LoadingULS(forces, internal_forces_second_order=ns.ResultOfInternalForces(N=-1e5))
    sls = ns.LoadingSLS(ns.ResultOfInternalForces(-80000.0, My=110000.0))
    section.create_extreme(fundamental=uls)
    section.create_extreme(description="SLS", characteristic=sls, frequent=sls,
                           quasi_permanent=sls)
    section.create_extreme(fatigue=ns.FatigueLoading(uls, ns.LoadingULS(forces)))
    section.create_extreme(accidental=uls, fundamental=uls, characteristic=sls)
    data = ns.ConcreteMemberDataEc2(
        ns._ReferenceElement(member.id, "CheckMember"), ns.MemberType.BEAM,
        ns.TwoWaySlabType.SLAB, ns.CalculationSetup(uls_shear=True, fatigue=False),
        exposure_class_data=ns.ExposureClassesDataEc2(
            carbonation=ns.ExposureClassEc2Carbonation.XC3), relative_humidity=65.0)
    return member, section, data


def build(ns, count):
    """About `count` objects of check models, grouped by class, from the classes of `ns`."""
    objects = {}
    date = datetime.date(2024, 3, 5)

    def add(*made):
        for obj in made:
            objects.setdefault(type(obj).__name__, []).append(obj)

    rounds = max(1, count // 36)  # 36 objects a round
    for i in range(1, rounds + 1):
        concrete, steel = materials(ns, i)
        parameter, component, reinforced = sections(ns, i, concrete, steel)
        member, section, data = check(ns, i, reinforced)
        add(concrete, steel, concrete._thermal_state, steel._thermal_state, concrete._dep_params,
            parameter, component, *component._components, reinforced, *reinforced._bars,
            *reinforced._stirrups, member, section, data, data._calculation_setup,
            data._exposure_class_data,
            ns.ProjectData(name="bench", date=date, national_annex=ns.NationalAnnex.DUTCH),
            ns.CodeSettings(theta=45, theta_min=21.8, n_cycles_fatigue=2))
        for extreme in section._extremes:
            add(extreme)
            for loading in (extreme._fundamental, extreme._characteristic, extreme._fatigue):
                if loading is not None:
                    add(loading)
        add(parameter._material)
    return objects


def makers(ns):
    """One constructor call per class, with the arguments the model gives them."""
    concrete, steel = materials(ns, 1)
    link = ns._ReferenceElement(1, "MatConcrete")
    forces = ns.ResultOfInternalForces(1.0)
    uls, sls = ns.LoadingULS(forces), ns.LoadingSLS(forces)
    setup, exposure = ns.CalculationSetup(), ns.ExposureClassesDataEc2()
    date, state, dep = datetime.date(2024, 3, 5), ns.ThermalState(), concrete._dep_params
    return {
        "MatConcreteEc2": lambda i: ns.MatConcreteEc2(
            i, "C30/37", 33000000000.0, 13750000000.0, 0.2, 2500, 0.6, 1e-05, 45, False, 1,
            state, 30000000.0, 0.016, ns.ConcCementClass.R, ns.ConcAggregateType.QUARTZITE,
            ns.ConcDiagramType.BILINEAR, False, False, dep),
        "MatReinforcementEc2": lambda i: ns.MatReinforcementEc2(
            i, "B 500B", 200000000000.0, 80000000000.0, 0.3, 7850, 0.6, 1.2e-05, 45, False, 1,
            state, ns.BarSurface.RIBBED, 500000000, 1.08, 0.05, 540000000.0, ns.ReinfClass.B,
            ns.ReinfType.BARS, ns.ReinfFabrication.HOT_ROLLED,
            ns.ReinfDiagramType.BILINEAR_INCLINED),
        "ThermalState": lambda i: ns.ThermalState(ns.ThermalStateType.CODE),
        "ConcDependentParams": lambda i: ns.ConcDependentParams(
            33000, 0.0022, 0.002, 0.00175, 0.0035, 0.0035, 0.0035, 2.9, 2.0, 3.8, 2, 38),
        "CrossSectionParameter": lambda i: ns.CrossSectionParameter(
            i, "R", ns.CrossSectionType.RECT, link, Width=0.3, Height=0.5),
        "CrossSectionComponent": lambda i: ns.CrossSectionComponent(i, "G"),
        "_CssComponent": lambda i: ns._CssComponent(i, link, OUTLINE, [OPENING]),
        "ReinforcedCrossSection": lambda i: ns.ReinforcedCrossSection(i, "R", link),
        "ReinforcedBar": lambda i: ns.ReinforcedBar((0.05, 0.05), 0.016, link),
        "Stirrup": lambda i: ns.Stirrup(STIRRUP, 0.008, link, 0.2, shear_check=True,
                                        mandrel_diameter_factor=4.0),
        "CheckMember1D": lambda i: ns.CheckMember1D(i, "M"),
        "StandardCheckSection": lambda i: ns.StandardCheckSection(i, "S", link, link),
        "StandardCheckSectionExtreme": lambda i: ns.StandardCheckSectionExtreme(
            fundamental=uls, characteristic=sls, description="E"),
        "ResultOfInternalForces": lambda i: ns.ResultOfInternalForces(-1e5, 0, 2e4, 0, 1.5e5, 0),
        "LoadingULS": lambda i: ns.LoadingULS(forces, internal_forces_second_order=forces),
        "LoadingSLS": lambda i: ns.LoadingSLS(forces),
        "FatigueLoading": lambda i: ns.FatigueLoading(uls, uls),
        "ConcreteMemberDataEc2": lambda i: ns.ConcreteMemberDataEc2(
            link, ns.MemberType.BEAM, ns.TwoWaySlabType.SLAB, setup, exposure_class_data=exposure,
            relative_humidity=65.0),
        "ConcreteMemberDataEc2 (defaults made)": lambda i: ns.ConcreteMemberDataEc2(
            link, ns.MemberType.BEAM, ns.TwoWaySlabType.SLAB),
        "CalculationSetup": lambda i: ns.CalculationSetup(uls_shear=True, fatigue=False),
        "ExposureClassesDataEc2": lambda i: ns.ExposureClassesDataEc2(
            carbonation=ns.ExposureClassEc2Carbonation.XC3),
        "ProjectData": lambda i: ns.ProjectData(name="bench", date=date,
                                                national_annex=ns.NationalAnnex.DUTCH),
        "CodeSettings": lambda i: ns.CodeSettings(theta=45, theta_min=21.8, n_cycles_fatigue=2),
        "_ReferenceElement": lambda i: ns._ReferenceElement(i, "MatConcrete"),
    }


def creations(ns, count):
    """Each creation method `count` times on fresh owners: (name, run) pairs."""
    concrete, steel = materials(ns, 1)
    forces = ns.ResultOfInternalForces(1.0)
    uls = ns.LoadingULS(forces)
    link = ns._ReferenceElement(1, "CrossSection")

    def component():
        for _ in range(count // 4):
            section = ns.CrossSectionComponent(1, "G")
            for _ in range(4):
                section.create_component(OUTLINE, concrete, openings=[OPENING])

    def bar():
        for _ in range(count // 8):
            section = ns.ReinforcedCrossSection(1, "R", link)
            for _ in range(8):
                section.create_bar((0.05, 0.05), 0.016, steel)

    def bar_layer():
        for _ in range(count // 8):
            section = ns.ReinforcedCrossSection(1, "R", link)
            section.create_bar_layer(origin=(0.05, 0.05), diameter=0.016, material=steel,
                                     number_of_bars=4, delta_y=0.2)
            section.create_bar_layer(origin=(0.05, 0.45), diameter=0.012, material=steel,
                                     number_of_bars=4, delta_y=0.2, delta_z=0.0)

    def bar_layer_1000():
        for _ in range(count // 1000):
            section = ns.ReinforcedCrossSection(1, "R", link)
            section.create_bar_layer(origin=(0.0, 0.0), diameter=0.01, material=steel,
                                     number_of_bars=1000, delta_y=1.0, delta_z=0.5)

    def stirrup():
        for _ in range(count // 4):
            section = ns.ReinforcedCrossSection(1, "R", link)
            for _ in range(4):
                section.create_stirrup(STIRRUP, 0.008, steel, 0.2, shear_check=True)

    def extreme():
        for _ in range(count // 4):
            section = ns.StandardCheckSection(1, "S", link, link)
            section.create_extreme(fundamental=uls)
            section.create_extreme(description="E", characteristic=uls)
            section.create_extreme(accidental=uls, fundamental=uls)
            section.create_extreme()

    return [("create_component", component), ("create_bar", bar),
            ("create_bar_layer (4 bars)", bar_layer), ("create_bar_layer (1,000 bars)",
                                                       bar_layer_1000),
            ("create_stirrup", stirrup), ("create_extreme", extreme)]


def encode(value):
    """The fennick model's JSON rule: a member as its value, an object as its dictionary."""
    if isinstance(value, enum.Enum):
        return value.value
    if isinstance(value, dict):
        return {k: encode(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [encode(v) for v in value]
    if hasattr(value, "_serialize"):
        return encode(value._serialize())
    return value


def serialize(objects):
    for group in objects.values():
        for obj in group:
            obj._serialize()


def compare(title, kit_run, reference_run, repeat, results):
    """Times both sides, their runs alternating, and prints the best times and the speed-up."""
    t_kit, t_ref = in_turns(kit_run, reference_run, repeat)
    ratio = t_ref / t_kit
    print(f"{title:58s} kit {t_kit * 1e3:8.1f} ms   reference {t_ref * 1e3:8.1f} ms   "
          f"speed-up {ratio:5.2f}x")
    results.append((title, ratio))


def construct(make, count):
    def run():
        for i in range(count):
            make(i)
    return run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objects", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    n, repeat = args.objects, args.repeat
    kit, ref = build(fo, n), build(Reference, n)
    assert list(kit) == list(ref)
    for name in kit:
        assert [encode(o) for o in kit[name]] == [encode(o) for o in ref[name]], name
    total = sum(len(group) for group in kit.values())
    print(f"{total} objects of fennick check models (best of {repeat}); equal output checked")
    results = []
    kit_makers, ref_makers = makers(fo), makers(Reference)
    per_class = n // 20
    for name in kit_makers:
        assert encode(kit_makers[name](1)) == encode(ref_makers[name](1)), name
        compare(f"construction: {name} ({per_class})",
                without_gc(construct(kit_makers[name], per_class)),
                without_gc(construct(ref_makers[name], per_class)), repeat, results)
    for name in kit:
        compare(f"_serialize(): {name} ({len(kit[name])})",
                without_gc(lambda: [o._serialize() for o in kit[name]]),
                without_gc(lambda: [o._serialize() for o in ref[name]]), repeat, results)
    for (name, kit_run), (_, ref_run) in zip(creations(fo, per_class),
                                             creations(Reference, per_class)):
        compare(f"{name} ({per_class} calls' worth)", without_gc(kit_run), without_gc(ref_run),
                repeat, results)
    compare("construction, all", without_gc(lambda: build(fo, n)),
            without_gc(lambda: build(Reference, n)), repeat, results)
    compare("_serialize(), all", without_gc(lambda: serialize(kit)),
            without_gc(lambda: serialize(ref)), repeat, results)
    compare("both, all", without_gc(lambda: serialize(build(fo, n))),
            without_gc(lambda: serialize(build(Reference, n))), repeat, results)
    slowest = min(results, key=lambda r: r[1])
    print(f"slowest: {slowest[0]} at {slowest[1]:.2f}x "
          f"({'every one at least as fast as its twin' if slowest[1] >= 1.0 else 'SLOWER'})")


if __name__ == "__main__":
    main()
